#ifndef GLIMMET_CLOSESIGNAL_H
#define GLIMMET_CLOSESIGNAL_H

// SIGTERM and SIGINT close the windows as the user would: a run ends with
// ZUF_USER_CLOSE and lets go of the port. A second signal ends the process
// at once.

#include <functional>

class QSocketNotifier;

class TCloseOnSignal
{
public:
    explicit TCloseOnSignal(std::function<void()> fnClose);
    ~TCloseOnSignal();
    TCloseOnSignal(const TCloseOnSignal &) = delete;
    TCloseOnSignal &operator=(const TCloseOnSignal &) = delete;

private:
    std::function<void()> mfnClose;
    QSocketNotifier *mpNotifier;
};

#endif
