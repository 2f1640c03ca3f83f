#ifndef UPGRADER_TEST_FAKES_H
#define UPGRADER_TEST_FAKES_H

// Test doubles for the loader and the upgrade run: a host whose clock only
// moves when someone sleeps or blocks, a serial port wired to the simulated
// module that behaves like a line (answers arrive late and in pieces, the
// far end may hang up), and a user interface that records every line.

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "atupgradeui.h"
#include "platform.h"
#include "serialport.h"
#include "simmodule.h"

class FakeHost;

// How the line delivers the module's answers: the first byte LatencyMs after
// the command went out, then PieceBytes at a time, PieceGapMs apart. Each
// piece is announced by itself when the host pumps, as a real port's
// data-available events come.
struct LineTiming
{
    UI32 LatencyMs = 2;
    UI32 PieceBytes = 4;
    UI32 PieceGapMs = 1;
};

// The settings of one opening of the port.
struct PortOpening
{
    int Baud, Parity, StopBits, DataBits;
    bool operator==(const PortOpening &o) const
    {
        return Baud == o.Baud && Parity == o.Parity && StopBits == o.StopBits && DataBits == o.DataBits;
    }
};

// A port whose far end is the simulated module. What the module answers is
// on the line until its time comes, then waits in the port's receive buffer
// until the host pumps.
class FakePort : public TSerialPortBase
{
public:
    FakePort(TSerialOnRxData *pHandler, FakeHost &host);
    ~FakePort() override;

    bool IsOpen() override { return mfOpen; }
    void Close() override;
    bool Open(const char *pPort, int nBaud, int nParity, int nStopBits, int nDataBits) override;
    void SetBreak() override;
    void ClearBreak() override;
    void FlushIn() override;
    void FlushOut() override {}
    void Flush() override { FlushIn(); FlushOut(); }
    bool GetCTS() override;
    bool GetDSR() override { return false; }
    bool GetDCD() override { return false; }
    bool GetRI() override { return false; }
    void DTROn() override;
    void DTROff() override;
    void RTSOn() override {}
    void RTSOff() override {}
    void PutString(const char *pText) override;
    int PutBlock(const UI8 *pData, UI16 nLength) override;
    int GetBlock(UI8 *pBuffer, int nCount) override;
    std::string LastError() const override { return msLastError; }

    // Announces the bytes that have arrived by now; false when none did.
    bool Deliver();
    // The tick at which the next byte on the line arrives; false when the
    // line is empty.
    bool NextArrival(UI32 &nAt) const;
    // A byte that the far end sends by itself, nAfterMs from now.
    void Inject(UI8 nByte, UI32 nAfterMs);
    // The far end went away: the port closes itself, as the real one does.
    void HangUp();

private:
    struct InFlight
    {
        UI32 At;
        UI8 Byte;
    };
    void TakeAnswer();

    FakeHost &mHost;
    bool mfOpen = false;
    int mnBaud = 0;
    std::deque<InFlight> maLine;   // sent by the module, not arrived yet
    std::deque<UI8> maArrived;     // in the receive buffer
    std::string msLastError;
};

class FakeHost : public TPlatformOps
{
public:
    explicit FakeHost(SimModule &module) : Module(module) {}

    bool PumpMessages(UI32 nWaitMs) override
    {
        if (HangUpAt != 0 && Now >= HangUpAt && Port && Port->IsOpen())
            Port->HangUp();
        bool fDelivered = Port && Port->Deliver();
        if (!fDelivered && nWaitMs > 0)
        {
            // Blocked until the next byte arrives or the host's wait ran out.
            UI32 nAt = 0;
            if (Port && Port->NextArrival(nAt) && nAt - Now < nWaitMs)
                Now = nAt;
            else
                Advance(nWaitMs);
            fDelivered = Port && Port->Deliver();
        }
        if (!fDelivered && nWaitMs == 0)
            UnblockedPumps++;
        else
            UnblockedPumps = 0;
        if (UnblockedPumps > MaxUnblockedPumps)
            MaxUnblockedPumps = UnblockedPumps;
        if (UnblockedPumps > kSpinLimit)
        {
            // On a real host this wait would spin a core until its timeout.
            fprintf(stderr, "FakeHost: a wait pumps without ever blocking or sleeping\n");
            abort();
        }
        return CloseAt != 0 && Now >= CloseAt;
    }
    UI32 TickCount() override { return Now; }
    void SleepMs(UI32 nMs) override
    {
        Advance(nMs);
        Sleeps++;
        UnblockedPumps = 0;
    }
    TSerialPortBase *NewSerialPort(TSerialOnRxData *pHandler) override
    {
        return new FakePort(pHandler, *this);
    }
    bool FileExists(const char *pPath) override
    {
        FILE *f = fopen(pPath, "rb");
        if (f)
            fclose(f);
        return f != nullptr;
    }
    void TraceLine(const char *) override {}
    void AssertBox(const char *) override {}

    void Advance(UI32 nMs) { Now += nMs; }
    void Note(const std::string &sEvent)
    {
        Events.push_back(sEvent);
        Timeline.push_back(std::to_string(Now) + " " + sEvent);
    }
    std::string EventText() const
    {
        std::string s;
        for (const std::string &e : Events)
            s += e + ";";
        return s;
    }

    SimModule &Module;
    FakePort *Port = nullptr;        // the port object alive now
    UI32 Now = 1000;
    UI32 CloseAt = 0;                // the window closes at this tick (0: never)
    int OpenFailures = 0;            // opens still to refuse
    int OpensLeft = -1;              // opens still to grant, then all fail (-1: no limit)
    int RefusalsAfterOpensLeft = -1; // once OpensLeft is used up, this many opens
                                     // fail, then all are granted (-1: all fail)
    std::string OpenFailureText;     // what the port says of a refused open
                                     // (empty: it cannot tell)
    UI32 HangUpAt = 0;               // the far end goes away at this tick (0: never)
    LineTiming Line;
    // The answer to the next command: its bytes from LateFrom on arrive
    // LateMs later than the line's timing says (LateFrom < 0: none).
    int LateFrom = -1;
    UI32 LateMs = 0;
    std::vector<std::string> Events; // line events: opens, breaks, DTR, text
    std::vector<std::string> Timeline; // the same events as "<tick> <event>",
                                       // and "<tick> send <first byte>" per block
    std::vector<PortOpening> Opens;  // the settings of every successful open
    std::vector<UI8> Wire;           // every byte sent to the module
    int UnblockedPumps = 0;
    int MaxUnblockedPumps = 0;
    int Sleeps = 0;                  // calls of SleepMs
    static constexpr int kSpinLimit = 1000000;
};

inline FakePort::FakePort(TSerialOnRxData *pHandler, FakeHost &host) : TSerialPortBase(pHandler), mHost(host)
{
    mHost.Port = this;
}

inline FakePort::~FakePort()
{
    if (mHost.Port == this)
        mHost.Port = nullptr;
}

inline void FakePort::Close()
{
    if (mfOpen)
        mHost.Note("close");
    mfOpen = false;
    maLine.clear();
    maArrived.clear();
}

inline bool FakePort::Open(const char *, int nBaud, int nParity, int nStopBits, int nDataBits)
{
    mfOpen = false;
    maLine.clear();
    maArrived.clear();
    if (mHost.OpensLeft == 0 && mHost.RefusalsAfterOpensLeft == 0)
        mHost.OpensLeft = -1;   // the device is back
    if (mHost.OpenFailures > 0 || mHost.OpensLeft == 0)
    {
        if (mHost.OpenFailures > 0)
            mHost.OpenFailures--;
        else if (mHost.RefusalsAfterOpensLeft > 0)
            mHost.RefusalsAfterOpensLeft--;
        mHost.Note("openfail");
        msLastError = mHost.OpenFailureText;
        return false;
    }
    msLastError.clear();
    if (mHost.OpensLeft > 0)
        mHost.OpensLeft--;
    mfOpen = true;
    mnBaud = nBaud;
    mHost.Module.SetBaud(nBaud);
    mHost.Opens.push_back({ nBaud, nParity, nStopBits, nDataBits });
    mHost.Note("open " + std::to_string(nBaud));
    return true;
}

inline void FakePort::SetBreak()
{
    if (!mfOpen)
        return;
    mHost.Module.SetBreak(true);
    mHost.Note("break");
}

inline void FakePort::ClearBreak()
{
    if (!mfOpen)
        return;
    mHost.Module.SetBreak(false);
    mHost.Note("unbreak");
}

// Throws away what has arrived; what is still on the line comes later.
inline void FakePort::FlushIn()
{
    maArrived.clear();
    while (!maLine.empty() && maLine.front().At <= mHost.Now)
        maLine.pop_front();
}

inline bool FakePort::GetCTS()
{
    return mfOpen && mHost.Module.GetCts();
}

inline void FakePort::DTROn() { mHost.Note("dtron"); }
inline void FakePort::DTROff() { mHost.Note("dtroff"); }

inline void FakePort::PutString(const char *pText)
{
    if (!mfOpen)
        return;
    std::string s(pText);
    mHost.Note("put " + std::to_string(mnBaud) + " " + (s == "AT+FUP\r" ? std::string("FUP") : s));
    mHost.Module.Receive(reinterpret_cast<const uint8_t *>(pText), s.size());
    TakeAnswer();
}

inline int FakePort::PutBlock(const UI8 *pData, UI16 nLength)
{
    if (mfOpen)
    {
        char aFirst[8];
        snprintf(aFirst, sizeof aFirst, "%02x", nLength ? pData[0] : 0);
        mHost.Timeline.push_back(std::to_string(mHost.Now) + " send " + aFirst);
        mHost.Wire.insert(mHost.Wire.end(), pData, pData + nLength);
        mHost.Module.Receive(pData, nLength);
        TakeAnswer();
    }
    return nLength;
}

// Puts the module's answer on the line with its arrival times.
inline void FakePort::TakeAnswer()
{
    size_t n = mHost.Module.PendingOutput();
    if (n == 0)
        return;
    std::vector<UI8> a(n);
    mHost.Module.TakeOutput(a.data(), n);
    UI32 nStart = mHost.Now + mHost.Line.LatencyMs;
    if (!maLine.empty() && maLine.back().At > nStart)
        nStart = maLine.back().At;
    UI32 nPiece = mHost.Line.PieceBytes ? mHost.Line.PieceBytes : 1;
    for (size_t i = 0; i < n; i++)
    {
        UI32 nAt = nStart + (UI32)(i / nPiece) * mHost.Line.PieceGapMs;
        if (mHost.LateFrom >= 0 && i >= (size_t)mHost.LateFrom)
            nAt += mHost.LateMs;
        maLine.push_back({ nAt, a[i] });
    }
    mHost.LateFrom = -1;
}

inline void FakePort::Inject(UI8 nByte, UI32 nAfterMs)
{
    InFlight b = { mHost.Now + nAfterMs, nByte };
    auto it = maLine.begin();
    while (it != maLine.end() && it->At <= b.At)
        ++it;
    maLine.insert(it, b);
}

inline void FakePort::HangUp()
{
    if (mfOpen)
        mHost.Note("hangup");
    mfOpen = false;
    maLine.clear();
    maArrived.clear();
}

inline int FakePort::GetBlock(UI8 *pBuffer, int nCount)
{
    int n = 0;
    while (n < nCount && !maArrived.empty())
    {
        pBuffer[n++] = maArrived.front();
        maArrived.pop_front();
    }
    return n;
}

inline bool FakePort::NextArrival(UI32 &nAt) const
{
    if (!mfOpen || maLine.empty())
        return false;
    nAt = maLine.front().At;
    return true;
}

inline bool FakePort::Deliver()
{
    if (!mfOpen)
        return false;
    size_t nNew = 0;
    while (!maLine.empty() && maLine.front().At <= mHost.Now)
    {
        maArrived.push_back(maLine.front().Byte);
        maLine.pop_front();
        nNew++;
    }
    if (nNew == 0)
        return false;
    OnRxAvail((UI32)nNew);
    return true;
}

// Records every printed line with its colour class, and the progress bars.
class RecordingUI : public AtUpgradeUIBase
{
public:
    struct Line
    {
        UI32 Class;
        std::string Text;
    };

    void AppendLine(const char *pText) override { Lines.push_back({ CurrentClass(), pText }); }
    void Progress1Start(int nMin, int nMax) override { Bar1().Start(nMin, nMax); }
    void Progress1Set(int nPos) override { Bar1().Set(nPos); }
    void Progress1Hide() override { Bar1().Hide(); }
    void Progress2Start(int nMin, int nMax) override { Bar2().Start(nMin, nMax); }
    void Progress2Set(int nPos) override { Bar2().Set(nPos); }
    void Progress2Hide() override { Bar2().Hide(); }

    // A bar's calls joined: "start 0..300 0 300 hide".
    static std::string BarText(const std::vector<std::string> &aLog)
    {
        std::string s;
        for (const std::string &e : aLog)
            s += (s.empty() ? "" : " ") + e;
        return s;
    }
    std::string Bar1Text() const { return BarText(Bar1Log); }
    std::string Bar2Text() const { return BarText(Bar2Log); }

    bool Has(const std::string &sText) const
    {
        for (const Line &l : Lines)
            if (l.Text == sText)
                return true;
        return false;
    }
    int CountOf(const std::string &sText) const
    {
        int n = 0;
        for (const Line &l : Lines)
            n += l.Text == sText;
        return n;
    }

    std::vector<Line> Lines;
    std::vector<std::string> Bar1Log;
    std::vector<std::string> Bar2Log;
    int Bar1Max = 0, Bar1Pos = 0, Bar2Max = 0, Bar2Pos = 0;
    bool Bar1Visible = false, Bar2Visible = false;

private:
    // One bar's fields, recorded the same way for both bars.
    struct Bar
    {
        int &Max, &Pos;
        bool &Visible;
        std::vector<std::string> &Log;

        void Start(int nMin, int nMax)
        {
            Max = nMax;
            Pos = nMin;
            Visible = true;
            Log.push_back("start " + std::to_string(nMin) + ".." + std::to_string(nMax));
        }
        void Set(int nPos)
        {
            Pos = nPos;
            Log.push_back(std::to_string(nPos));
        }
        void Hide()
        {
            Visible = false;
            Log.push_back("hide");
        }
    };
    Bar Bar1() { return { Bar1Max, Bar1Pos, Bar1Visible, Bar1Log }; }
    Bar Bar2() { return { Bar2Max, Bar2Pos, Bar2Visible, Bar2Log }; }
};

// Installs host and UI for one test and resets the configuration.
class FakeScope
{
public:
    FakeScope(FakeHost &host, AtUpgradeUI &ui);
    ~FakeScope();

private:
    TPlatformScope mPlatform;
    AtUpgradeUI *mpOldUi;
};

// A simulated module with a host, a recording UI and the configuration
// reset around each test.
struct Rig
{
    Rig(uint32_t nFlashBase, uint32_t nSectorSize, uint32_t nSectorCount, uint32_t nPlatformId)
        : Module(nFlashBase, nSectorSize, nSectorCount, nPlatformId), Host(Module), Scope(Host, Ui)
    {
    }

    SimModule Module;
    FakeHost Host;
    RecordingUI Ui;
    FakeScope Scope;
};

// Frames the module received, one word each: "w20/128" (write setup at
// 0x20 of 128), "d128" (data packet), "r10/1" (read), "v20/300" (verify),
// "e80000" (erase), "p", "q", "s" (sync), "a".
std::string FrameSummary(const std::vector<SimFrame> &aFrames);

#endif
