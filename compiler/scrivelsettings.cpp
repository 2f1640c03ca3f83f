/*
 * Defines the shared run settings. ScrivelResetSettings runs first in ScrivelMain, so each run
 * starts in compile mode, deletes output on error, copies into "./" and prints 24 bytes per
 * load-list line.
 */
#include "scrivelsettings.h"

#include <cstring>

char gaSourceName[SCRIVEL_NAME_SIZE];
char gaOutputName[SCRIVEL_NAME_SIZE];
char gaLoadListName[SCRIVEL_NAME_SIZE];
char gaHashFormat[SCRIVEL_NAME_SIZE];
char gaCopyFolder[SCRIVEL_NAME_SIZE];
UI32 gnRunMode;
UI8 gfListWhileCompiling;
UI8 gfWaitOnFailure;
UI8 gfAddNameSuffix;
UI8 gfDeleteOutputOnError;
UI8 gfOutputNameGiven;
I32 gnLoadListBytes;

void ScrivelResetSettings()
{
    gaSourceName[0] = '\0';
    gaOutputName[0] = '\0';
    gaLoadListName[0] = '\0';
    gaHashFormat[0] = '\0';
    std::strcpy(gaCopyFolder, "./");
    gnRunMode = SCRIVEL_MODE_COMPILE;
    gfListWhileCompiling = 0;
    gfWaitOnFailure = 0;
    gfAddNameSuffix = 0;
    gfDeleteOutputOnError = 1;
    gfOutputNameGiven = 0;
    gnLoadListBytes = SCRIVEL_LLBYTES_DEFAULT;
}
