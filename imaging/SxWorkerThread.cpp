/*
 * Signals completion after the work, then joins on the waiting side.
 */
#include "imaging/SxWorkerThread.h"

void SxWorkerThread::run()
{
    work();
    finished.signal();
}

void SxWorkerThread::waitUntilFinished()
{
    finished.wait (-1);
    waitForThreadToExit (-1);
}
