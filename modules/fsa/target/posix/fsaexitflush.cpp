// Files open for writing, kept in a list so that an exit through a fatal
// report, which closes nothing, still leaves on disk what was written.
#include <cstdlib>

#include "fsaposix.h"

static SFsaFILE *gpFsaOpenForWrite = nullptr;
static bool gfFsaExitFlushSet = false;

static void FsaPrvFlushAllAtExit()
{
    for (SFsaFILE *p = gpFsaOpenForWrite; p != nullptr; p = p->mpNextOpen) {
        FsaPrvCacheWriteBack(p);
        fflush(p->sPcScript.fp);
    }
}

void FsaPrvTrackOpen(SFsaFILE *psFsaFILE)
{
    if (!gfFsaExitFlushSet) {
        gfFsaExitFlushSet = atexit(FsaPrvFlushAllAtExit) == 0;
    }
    psFsaFILE->mpNextOpen = gpFsaOpenForWrite;
    gpFsaOpenForWrite = psFsaFILE;
}

void FsaPrvUntrack(SFsaFILE *psFsaFILE)
{
    for (SFsaFILE **pp = &gpFsaOpenForWrite; *pp != nullptr; pp = &(*pp)->mpNextOpen) {
        if (*pp == psFsaFILE) {
            *pp = psFsaFILE->mpNextOpen;
            return;
        }
    }
}
