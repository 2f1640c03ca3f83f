#include "scrivelsettings.h"

char gaSourceName[SCRIVEL_NAME_SIZE];
char gaOutputName[SCRIVEL_NAME_SIZE];
char gaLoadListName[SCRIVEL_NAME_SIZE];
char gaHashFormat[SCRIVEL_NAME_SIZE];
char gaCopyFolder[SCRIVEL_NAME_SIZE] = "./";
UI32 gnRunMode = SCRIVEL_MODE_COMPILE;
UI8 gfListWhileCompiling = 0;
UI8 gfWaitOnFailure = 0;
UI8 gfAddNameSuffix = 0;
UI8 gfDeleteOutputOnError = 1;
UI8 gfOutputNameGiven = 0;
I32 gnLoadListBytes = SCRIVEL_LLBYTES_DEFAULT;
