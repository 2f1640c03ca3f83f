// ptybridge LINK FLASH-OUT [PLATFORM-ID [OPTION...]]
// Puts the simulated module behind a pseudo-terminal: LINK becomes a
// symbolic link to the terminal's slave side, bytes are pumped between the
// master side and the module, and on SIGTERM or SIGINT the module's flash
// goes to FLASH-OUT. Prints "ready <slave path>" once the link is in place.
// Options:
//   fail=L:C     the module answers every frame of letter L with its
//                failure code C
//   silent=B:N   the module answers nothing to the first N frames whose
//                command byte is B (a number: 128 is the sync byte)
//   hangup=N     after N bytes from the host the line is gone: both sides
//                of the terminal close and LINK goes, as when an adapter
//                is pulled
//   away=N:K     after N bytes from the host the device is away for a
//                while, as an adapter that starts anew: LINK is a file that
//                is no terminal until the host has tried K times to open
//                it, then the same terminal is back

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

#include "simmodule.h"

namespace {

volatile sig_atomic_t gfStop = 0;

void OnSignal(int)
{
    gfStop = 1;
}

struct SSpeed
{
    speed_t mnCode;
    int mnBaud;
};

const SSpeed gaSpeeds[] = {
    { B1200, 1200 }, { B2400, 2400 }, { B4800, 4800 }, { B9600, 9600 }, { B19200, 19200 },
    { B38400, 38400 }, { B57600, 57600 }, { B115200, 115200 }, { B230400, 230400 },
    { B460800, 460800 }, { B921600, 921600 },
};

// The baud rate the far end last set on the terminal.
int CurrentBaud(int nSlave)
{
    struct termios t;
    if (tcgetattr(nSlave, &t) != 0)
        return 0;
    speed_t nCode = cfgetospeed(&t);
    for (const SSpeed &s : gaSpeeds)
    {
        if (s.mnCode == nCode)
            return s.mnBaud;
    }
    return 0;
}

bool WriteAll(int nFd, const uint8_t *pData, size_t nLen)
{
    while (nLen > 0)
    {
        ssize_t n = write(nFd, pData, nLen);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
        {
            struct pollfd p = { nFd, POLLOUT, 0 };
            poll(&p, 1, 10);
            continue;
        }
        if (n <= 0)
            return false;
        pData += n;
        nLen -= (size_t)n;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: ptybridge LINK FLASH-OUT [PLATFORM-ID]\n");
        return 2;
    }
    const char *pLink = argv[1];
    const char *pFlashOut = argv[2];
    uint32_t nPlatformId = argc > 3 ? (uint32_t)strtoul(argv[3], nullptr, 0) : 0x9A100;
    char cFailLetter = 0;
    int nFailCode = 0;
    int nSilentByte = -1;
    int nSilentTimes = 0;
    long long nHangUpAfter = -1;
    long long nAwayAfter = -1;
    int nAwayOpens = 0;
    for (int i = 4; i < argc; i++)
    {
        if (sscanf(argv[i], "fail=%c:%d", &cFailLetter, &nFailCode) == 2)
            continue;
        if (sscanf(argv[i], "silent=%d:%d", &nSilentByte, &nSilentTimes) == 2)
            continue;
        if (sscanf(argv[i], "hangup=%lld", &nHangUpAfter) == 1)
            continue;
        if (sscanf(argv[i], "away=%lld:%d", &nAwayAfter, &nAwayOpens) == 2)
            continue;
        fprintf(stderr, "ptybridge: unknown option %s\n", argv[i]);
        return 2;
    }

    int nMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (nMaster < 0 || grantpt(nMaster) != 0 || unlockpt(nMaster) != 0)
    {
        perror("ptybridge: pseudo-terminal");
        return 1;
    }
    const char *pSlaveName = ptsname(nMaster);
    // Holding the slave open keeps the master readable while the upgrader
    // closes and reopens the port.
    int nSlave = pSlaveName ? open(pSlaveName, O_RDWR | O_NOCTTY) : -1;
    if (nSlave < 0)
    {
        perror("ptybridge: slave side");
        return 1;
    }
    struct termios t;
    tcgetattr(nSlave, &t);
    cfmakeraw(&t);   // no echo of the module's answers back into the module
    cfsetspeed(&t, B115200);
    tcsetattr(nSlave, TCSANOW, &t);

    unlink(pLink);
    if (symlink(pSlaveName, pLink) != 0)
    {
        perror("ptybridge: link");
        return 1;
    }
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);
    printf("ready %s\n", pSlaveName);
    fflush(stdout);

    SimModule module(0x80000, 0x1000, 32, nPlatformId);
    if (cFailLetter)
        module.SetFault(SimFault::Fail, (uint8_t)cFailLetter, (uint8_t)nFailCode);
    else if (nSilentByte >= 0)
        module.SetFault(SimFault::Silent, (uint8_t)nSilentByte, 0, 0, nSilentTimes);
    uint8_t aBuffer[4096];
    bool fLineUp = true;
    int nAwayWatch = -1;   // inotify descriptor while the device is away
    int nAwayOpensSeen = 0;
    while (!gfStop)
    {
        if (!fLineUp)
        {
            usleep(5000);
            continue;
        }
        if (nAwayAfter >= 0 && module.BytesIn() >= (uint64_t)nAwayAfter)
        {
            nAwayAfter = -1;
            unlink(pLink);
            int nFile = open(pLink, O_WRONLY | O_CREAT | O_EXCL, 0644);
            nAwayWatch = inotify_init1(IN_NONBLOCK);
            if (nFile < 0 || nAwayWatch < 0 || inotify_add_watch(nAwayWatch, pLink, IN_OPEN) < 0)
            {
                perror("ptybridge: away");
                return 1;
            }
            close(nFile);
        }
        if (nAwayWatch >= 0)
        {
            struct inotify_event aEvents[16];
            ssize_t n = read(nAwayWatch, aEvents, sizeof aEvents);
            for (ssize_t i = 0; i < n / (ssize_t)sizeof(struct inotify_event); i++)
                nAwayOpensSeen += (aEvents[i].mask & IN_OPEN) != 0;
            if (nAwayOpensSeen >= nAwayOpens)
            {
                close(nAwayWatch);
                nAwayWatch = -1;
                unlink(pLink);
                if (symlink(pSlaveName, pLink) != 0)
                {
                    perror("ptybridge: link");
                    return 1;
                }
            }
        }
        if (nHangUpAfter >= 0 && module.BytesIn() >= (uint64_t)nHangUpAfter)
        {
            close(nSlave);
            close(nMaster);
            unlink(pLink);
            fLineUp = false;
            continue;
        }
        struct pollfd p = { nMaster, POLLIN, 0 };
        int nReady = poll(&p, 1, 5);
        if (nReady > 0 && (p.revents & POLLIN))
        {
            ssize_t n = read(nMaster, aBuffer, sizeof aBuffer);
            if (n > 0)
            {
                module.SetBaud(CurrentBaud(nSlave));
                module.Receive(aBuffer, (size_t)n);
            }
        }
        while (module.PendingOutput() > 0)
        {
            size_t n = module.TakeOutput(aBuffer, sizeof aBuffer);
            if (!WriteAll(nMaster, aBuffer, n))
                break;
        }
    }

    unlink(pLink);
    FILE *pFile = fopen(pFlashOut, "wb");
    bool fOk = pFile && fwrite(module.Flash().data(), 1, module.Flash().size(), pFile) == module.Flash().size();
    if (pFile && fclose(pFile) != 0)
        fOk = false;
    if (fLineUp)
    {
        close(nSlave);
        close(nMaster);
    }
    return fOk ? 0 : 1;
}
