#ifndef GLIMMET_TEST_CHILDPROCESS_H
#define GLIMMET_TEST_CHILDPROCESS_H

// Running a real program from a test: always bounded in time.

#include <string>
#include <vector>

#include <sys/types.h>

#include "../testfiles.h"

struct SChildEnv
{
    std::vector<std::string> Set;     // NAME=VALUE, outranking the test's own
    std::vector<std::string> Unset;   // names the child must not see
    int Uid = -1;                     // >= 0: the child runs as this user and group id
    long long FileSizeLimit = -1;     // >= 0: no file the child writes grows beyond this
                                      // many bytes, and SIGXFSZ is at its default (kills)
};

// Starts aArgs[0] in sCwd with stdout and stderr into sOutput.
pid_t SpawnChild(const std::vector<std::string> &aArgs, const SChildEnv &env, const std::string &sCwd,
                 const std::string &sOutput);

// Exit status, or -1 when the child died by a signal or had to be killed
// after nSeconds.
int WaitChild(pid_t pid, int nSeconds);


#endif
