#ifndef ZUFUPGRADE_H
#define ZUFUPGRADE_H

// One upgrade from a file name: a dry run that checks the file and sizes
// progress bar 2, then the real pass with the model's loader. And the
// post-upgrade test that may follow.

#include <cstdio>

#include "serialport.h"
#include "zufresult.h"

class ZufUpgrade
{
public:
    ZufUpgrade();
    virtual ~ZufUpgrade();
    ZufUpgrade(const ZufUpgrade &) = delete;
    ZufUpgrade &operator=(const ZufUpgrade &) = delete;

    bool Run(const char *pFileName);
    bool DryRun(const char *pFileName);
    bool Program(const char *pFileName);

    // The reader's read callback: up to BufferSize - nKept bytes after the
    // kept ones; RESULT_EOF when nothing could be read.
    static UI16 ReadChunk(void *pRunner, UI32 nKept, UI32 *pnGot);

    // Status of the last pass (0 success), for callers that want the code.
    UI16 LastStatus() const { return mnLastStatus; }

    UI8 *Buffer;
    UI16 BufferSize;
    FILE *File;
    UI32 SuccessMessage;
    UI32 Progress2Done;   // bar 2: verified bytes plus erase units

private:
    UI16 Pass(const char *pFileName, bool fDryRun);
    void Release();

    UI16 mnLastStatus;
    int mnReadErrno;   // errno of a failed read in this pass, else 0
};

extern ZufUpgrade gZufUpgrade;

// Post-upgrade test.
class TTestBase;

class TTestBaseOnRxData : public TSerialOnRxData
{
public:
    explicit TTestBaseOnRxData(TTestBase *pTest) : Test(pTest) {}
    void OnRxData(UI32 nCount) override;

    TTestBase *Test;
};

class TTestBase
{
public:
    TTestBase();
    virtual ~TTestBase();
    TTestBase(const TTestBase &) = delete;
    TTestBase &operator=(const TTestBase &) = delete;

    virtual UI16 Run(I32 nTestNumber) = 0;
    virtual UI16 RunAuto(I32 nTestNumber) = 0;
    virtual UI16 Init(I32 nTestNumber, const char *pData) = 0;
    virtual UI16 Close() = 0;
    virtual UI16 Unused() = 0;
    virtual UI16 Check(I32 nTestNumber, const char *pData) = 0;

    void OnRxData(UI32 nCount);

    static constexpr UI32 BUFFER_SIZE = 32768;

    TSerialPortBase *Port;   // nothing sets it
    UI8 TxBuffer[BUFFER_SIZE];
    UI8 RxBuffer[BUFFER_SIZE];
    UI32 RxCount;
    TTestBaseOnRxData *RxHandler;
};

// The only test: passes whatever the number and data.
class TTestNone : public TTestBase
{
public:
    UI16 Run(I32) override { return 0; }
    UI16 RunAuto(I32) override { return 0; }
    UI16 Init(I32, const char *) override { return 0; }
    UI16 Close() override { return 0; }
    UI16 Unused() override { return 0; }
    UI16 Check(I32, const char *) override { return 0; }
};

extern TTestBase *gTest;

// The post-upgrade test with TTestNone, the only test there is.
UI16 RunPostUpgradeTest();
// The same steps with the caller's test object: Init, then RunAuto under
// AutoMode or else Run, then Check, each only after a success; Close in
// every case. The first failure is the result.
UI16 RunPostUpgradeTest(TTestBase &rTest);

#endif
