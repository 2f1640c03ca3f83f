#ifndef SCRIVELSETTINGS_H
#define SCRIVELSETTINGS_H

// Run settings of one Scrivel process: written by the option parser, read by
// the run modes and the compile driver.

#include "coretypes.h"

constexpr unsigned SCRIVEL_NAME_SIZE = 260;   // 259 characters and a NUL
constexpr unsigned SCRIVEL_VALUE_MAXLEN = 256; // /O, /ll and /h values are cut here

enum : UI32 {
    SCRIVEL_MODE_COMPILE = 0,
    SCRIVEL_MODE_LIST = 1,
    SCRIVEL_MODE_COPY = 2,
    SCRIVEL_MODE_INFO = 3,
    SCRIVEL_MODE_ATI13 = 4,
    SCRIVEL_MODE_HASHFORMAT = 5,
    SCRIVEL_MODE_LOADLIST = 6,
};

// Results of the program that are its own (the modes add theirs).
constexpr UI16 SCRIVEL_RESULT_NO_ARGUMENT = 1;
constexpr UI16 SCRIVEL_RESULT_NO_SOURCE = 500;
constexpr UI16 SCRIVEL_RESULT_BAD_OPTION = 1000;
constexpr UI16 SCRIVEL_RESULT_NO_NUMBER = 1001;
constexpr UI16 SCRIVEL_RESULT_BAD_FORMAT = 1002; // a /h format that cannot be printed
constexpr UI16 SCRIVEL_RESULT_NO_FOLDER = 1003;
constexpr UI16 SCRIVEL_RESULT_NO_NAME = 1004;
constexpr UI16 SCRIVEL_RESULT_REFUSED = 1050;
constexpr UI16 SCRIVEL_RESULT_COPY_FAIL = 2000;
constexpr UI16 SCRIVEL_RESULT_STDOUT_FAIL = 3000; // standard output not written whole

constexpr I32 SCRIVEL_LLBYTES_DEFAULT = 24;
constexpr I32 SCRIVEL_LLBYTES_MIN = 2;
constexpr I32 SCRIVEL_LLBYTES_MAX = 64;

// Widest field and largest precision a /h conversion may ask for.
constexpr unsigned SCRIVEL_HASH_FIELD_MAX = 64;

extern char gaSourceName[SCRIVEL_NAME_SIZE];
extern char gaOutputName[SCRIVEL_NAME_SIZE];
extern char gaLoadListName[SCRIVEL_NAME_SIZE];
extern char gaHashFormat[SCRIVEL_NAME_SIZE];
extern char gaCopyFolder[SCRIVEL_NAME_SIZE];
extern UI32 gnRunMode;
extern UI8 gfListWhileCompiling;
extern UI8 gfWaitOnFailure;
extern UI8 gfAddNameSuffix;
extern UI8 gfDeleteOutputOnError;
extern UI8 gfOutputNameGiven;
extern I32 gnLoadListBytes;

// Every setting to its default, before the options are read.
void ScrivelResetSettings();

#endif
