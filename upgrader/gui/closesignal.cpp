// Termination signals as a close request, through a pipe into the event loop.

#include "closesignal.h"

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

int gaPipe[2] = { -1, -1 };
struct sigaction gOldTerm, gOldInt;

void OnSignal(int nSignal)
{
    // Only the first signal waits for the event loop; the next one kills.
    signal(nSignal, SIG_DFL);
    if (gaPipe[1] >= 0)
        (void)!write(gaPipe[1], "x", 1);
}

} // namespace

TCloseOnSignal::TCloseOnSignal(std::function<void()> fnClose) : mfnClose(std::move(fnClose)), mpNotifier(nullptr)
{
    if (gaPipe[0] >= 0 || pipe2(gaPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;   // one at a time; without a pipe, signals keep their default
    mpNotifier = new QSocketNotifier(gaPipe[0], QSocketNotifier::Read);
    QObject::connect(mpNotifier, &QSocketNotifier::activated, [this]() {
        char aByte[16];
        while (read(gaPipe[0], aByte, sizeof aByte) > 0)
        {
        }
        mfnClose();
    });
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, &gOldTerm);
    sigaction(SIGINT, &sa, &gOldInt);
}

TCloseOnSignal::~TCloseOnSignal()
{
    if (!mpNotifier)
        return;
    sigaction(SIGTERM, &gOldTerm, nullptr);
    sigaction(SIGINT, &gOldInt, nullptr);
    delete mpNotifier;
    close(gaPipe[0]);
    close(gaPipe[1]);
    gaPipe[0] = gaPipe[1] = -1;
}
