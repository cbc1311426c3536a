#pragma once

#include "TestSupport.h"

#include <sys/stat.h>

/** A home, settings, data and runtime folder of the program's own, so a test
    starts it as on a fresh account and never touches the user's settings. */
struct ProgramEnvironment
{
    ProgramEnvironment()
        : h ("HOME", home.path().getFullPathName()),
          c ("XDG_CONFIG_HOME", home.file (".config").getFullPathName()),
          d ("XDG_DATA_HOME", home.file (".local/share").getFullPathName()),
          r ("XDG_RUNTIME_DIR", runtime.path().getFullPathName())
    {
        ::chmod (runtime.path().getFullPathName().toRawUTF8(), 0700);
    }
    testsupport::TempFolder home, runtime;
    testsupport::ScopedEnvironment h, c, d, r;
};
