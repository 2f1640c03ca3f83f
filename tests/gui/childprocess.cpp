/*
 * Starts a test's child program with a merged environment, a working directory, redirected output,
 * and optionally another user id or a file-size limit, then waits for it with a deadline.
 * SpawnChild builds the environment before fork. The child reports a setup failure by exit code:
 * 126 when chdir fails, 125 when it cannot switch user, 124 when the limit cannot be set and 127
 * when execve fails. WaitChild polls, so it can kill a child that outlives its time.
 */
#include "childprocess.h"
#include "../filesizelimit.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

bool NameIn(const char *pEntry, const std::vector<std::string> &aNames)
{
    for (const std::string &s : aNames)
    {
        // Matches the whole name only: the '=' check keeps the name DISPLAY from matching an entry
        // "DISPLAYX=...".
        if (strncmp(pEntry, s.c_str(), s.size()) == 0 && pEntry[s.size()] == '=')
            return true;
    }
    return false;
}

} // namespace

pid_t SpawnChild(const std::vector<std::string> &aArgs, const SChildEnv &env, const std::string &sCwd,
                 const std::string &sOutput)
{
    // Set entries go first and inherited ones follow unless named in Unset; an inherited entry
    // with the same name as a Set entry is still added after it.
    std::vector<std::string> aEnvAll = env.Set;
    for (char **p = environ; *p; p++)
    {
        if (!NameIn(*p, env.Unset))
            aEnvAll.push_back(*p);   // the first of a name wins
    }
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (chdir(sCwd.c_str()) != 0)
        _exit(126);
    int nOut = open(sOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // If the output file cannot be opened, stdout and stderr stay as inherited.
    if (nOut >= 0)
    {
        dup2(nOut, 1);
        dup2(nOut, 2);
    }
    // Groups and gid are changed before uid, because after setuid the process may no longer change
    // them; the gid takes the same number as Uid.
    if (env.Uid >= 0 && (setgroups(0, nullptr) != 0 || setgid((gid_t)env.Uid) != 0 || setuid((uid_t)env.Uid) != 0))
        _exit(125);
    if (env.FileSizeLimit >= 0 && !LimitFileSize((rlim_t)env.FileSizeLimit))
        _exit(124);
    // argv and envp point into aArgs and aEnvAll, which stay alive until execve replaces the
    // process.
    std::vector<char *> argv, envp;
    for (const std::string &s : aArgs)
        argv.push_back(const_cast<char *>(s.c_str()));
    argv.push_back(nullptr);
    for (const std::string &s : aEnvAll)
        envp.push_back(const_cast<char *>(s.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

int WaitChild(pid_t pid, int nSeconds)
{
    auto tEnd = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
    int nStatus = 0;
    // Polls every 20 ms; on timeout the child is killed and reaped, so no zombie is left.
    while (waitpid(pid, &nStatus, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > tEnd)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &nStatus, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child that died by a signal also gives -1.
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

