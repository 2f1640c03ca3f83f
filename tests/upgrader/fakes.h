#ifndef UPGRADER_TEST_FAKES_H
#define UPGRADER_TEST_FAKES_H

// Test doubles for the loader and the upgrade run: a host whose clock only
// moves when someone sleeps or blocks, a serial port wired to the simulated
// module, and a user interface that records every line.

#include <cstdio>
#include <string>
#include <vector>

#include "atupgradeui.h"
#include "platform.h"
#include "serialport.h"
#include "simmodule.h"

class FakeHost;

// A port whose far end is the simulated module. Replies wait in the module
// until the host pumps, as data-available events do.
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

    // Announces what the module has sent; false when nothing waits.
    bool Deliver();

private:
    FakeHost &mHost;
    bool mfOpen = false;
    int mnBaud = 0;
};

class FakeHost : public TPlatformOps
{
public:
    explicit FakeHost(SimModule &module) : Module(module) {}

    bool PumpMessages(UI32 nWaitMs) override
    {
        bool fDelivered = Port && Port->Deliver();
        if (!fDelivered && nWaitMs > 0)
            Advance(nWaitMs);   // blocked until the host's wait ran out
        if (!fDelivered && nWaitMs == 0)
            UnblockedPumps++;
        else
            UnblockedPumps = 0;
        if (UnblockedPumps > MaxUnblockedPumps)
            MaxUnblockedPumps = UnblockedPumps;
        return CloseAt != 0 && Now >= CloseAt;
    }
    UI32 TickCount() override { return Now; }
    void SleepMs(UI32 nMs) override
    {
        Advance(nMs);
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
    std::vector<std::string> Events; // line events: opens, breaks, DTR, text
    std::vector<UI8> Wire;           // every byte sent to the module
    int UnblockedPumps = 0;
    int MaxUnblockedPumps = 0;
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
        mHost.Events.push_back("close");
    mfOpen = false;
}

inline bool FakePort::Open(const char *, int nBaud, int, int, int)
{
    mfOpen = false;
    if (mHost.OpenFailures > 0 || mHost.OpensLeft == 0)
    {
        if (mHost.OpenFailures > 0)
            mHost.OpenFailures--;
        mHost.Events.push_back("openfail");
        return false;
    }
    if (mHost.OpensLeft > 0)
        mHost.OpensLeft--;
    mfOpen = true;
    mnBaud = nBaud;
    mHost.Module.SetBaud(nBaud);
    mHost.Events.push_back("open " + std::to_string(nBaud));
    return true;
}

inline void FakePort::SetBreak()
{
    if (!mfOpen)
        return;
    mHost.Module.SetBreak(true);
    mHost.Events.push_back("break");
}

inline void FakePort::ClearBreak()
{
    if (!mfOpen)
        return;
    mHost.Module.SetBreak(false);
    mHost.Events.push_back("unbreak");
}

inline void FakePort::FlushIn()
{
    mHost.Module.ClearOutput();
}

inline bool FakePort::GetCTS()
{
    return mfOpen && mHost.Module.GetCts();
}

inline void FakePort::DTROn() { mHost.Events.push_back("dtron"); }
inline void FakePort::DTROff() { mHost.Events.push_back("dtroff"); }

inline void FakePort::PutString(const char *pText)
{
    if (!mfOpen)
        return;
    std::string s(pText);
    mHost.Events.push_back("put " + std::to_string(mnBaud) + " " + (s == "AT+FUP\r" ? std::string("FUP") : s));
    mHost.Module.Receive(reinterpret_cast<const uint8_t *>(pText), s.size());
}

inline int FakePort::PutBlock(const UI8 *pData, UI16 nLength)
{
    if (mfOpen)
    {
        mHost.Wire.insert(mHost.Wire.end(), pData, pData + nLength);
        mHost.Module.Receive(pData, nLength);
    }
    return nLength;
}

inline int FakePort::GetBlock(UI8 *pBuffer, int nCount)
{
    return nCount > 0 ? (int)mHost.Module.TakeOutput(pBuffer, (size_t)nCount) : 0;
}

inline bool FakePort::Deliver()
{
    size_t n = mfOpen ? mHost.Module.PendingOutput() : 0;
    if (n == 0)
        return false;
    OnRxAvail((UI32)n);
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
    void Progress1Start(int, int nMax) override { Bar1Max = nMax; Bar1Visible = true; }
    void Progress1Set(int nPos) override { Bar1Pos = nPos; }
    void Progress1Hide() override { Bar1Visible = false; }
    void Progress2Start(int, int nMax) override { Bar2Max = nMax; Bar2Visible = true; }
    void Progress2Set(int nPos) override { Bar2Pos = nPos; }
    void Progress2Hide() override { Bar2Visible = false; }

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
    int Bar1Max = 0, Bar1Pos = 0, Bar2Max = 0, Bar2Pos = 0;
    bool Bar1Visible = false, Bar2Visible = false;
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
