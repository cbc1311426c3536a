/*
 * Hands the command line to runCorvellaPro and returns its result.
 */
#include "app/startup/Startup.h"

int main (int argc, const char* argv[])
{
    return runCorvellaPro (argc, argv);
}
