#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

// Runs code or a program in a child process with its standard output
// captured and its standard input fed from a string (then closed).

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct SChildResult {
    std::string mOut;
    int mStatus = -1; // exit status, or -1 when the child did not exit
};

inline SChildResult RunChild(const std::function<void()> &body, const std::string &input = "")
{
    int aOut[2];
    int aIn[2];
    if (pipe(aOut) != 0 || pipe(aIn) != 0) {
        return {};
    }
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(aOut[1], 1);
        dup2(aIn[0], 0);
        close(aOut[0]);
        close(aOut[1]);
        close(aIn[0]);
        close(aIn[1]);
        body();
        fflush(stdout);
        _exit(0);
    }
    close(aOut[1]);
    close(aIn[0]);
    if (!input.empty()) {
        ssize_t nWritten = write(aIn[1], input.data(), input.size());
        (void)nWritten;
    }
    close(aIn[1]);
    SChildResult result;
    char aBuf[4096];
    ssize_t n;
    while ((n = read(aOut[0], aBuf, sizeof(aBuf))) > 0) {
        result.mOut.append(aBuf, (size_t)n);
    }
    close(aOut[0]);
    int nWait = 0;
    waitpid(pid, &nWait, 0);
    if (WIFEXITED(nWait)) {
        result.mStatus = WEXITSTATUS(nWait);
    }
    return result;
}

// Ends a child body with a status, its output flushed first.
[[noreturn]] inline void FlushAndExit(int nStatus)
{
    fflush(stdout);
    _exit(nStatus);
}

// Runs the program in folder dir with the arguments (argument 0 added).
inline SChildResult RunProgram(const std::string &program, const std::string &dir,
                               const std::vector<std::string> &args, const std::string &input = "")
{
    return RunChild(
        [&]() {
            if (chdir(dir.c_str()) != 0) {
                _exit(127);
            }
            std::vector<char *> argv;
            argv.push_back(const_cast<char *>(program.c_str()));
            for (const std::string &a : args) {
                argv.push_back(const_cast<char *>(a.c_str()));
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        },
        input);
}

// A fresh folder, removed with everything in it at the end of the scope.
class TempFolder {
public:
    TempFolder()
    {
        char aTemplate[] = "/tmp/scrivel_test_XXXXXX";
        const char *p = mkdtemp(aTemplate);
        if (p == nullptr) {
            // Without a folder of its own a test would write, and clean up,
            // somewhere shared.
            perror("mkdtemp");
            std::abort();
        }
        mPath = p;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    const std::string &Path() const { return mPath; }
    std::string File(const std::string &name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

#endif
