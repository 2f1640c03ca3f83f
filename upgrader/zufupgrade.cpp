// The upgrade run: dry run, real pass, outcome; and the post-upgrade test.

#include "zufupgrade.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "atconfig.h"
#include "atupgradeui.h"
#include "FrmPublic.h"
#include "uimessages.h"

ZufUpgrade gZufUpgrade;
TTestBase *gTest = nullptr;

namespace {

// Size of the reader's window. ReadChunk fills the part of it after the bytes the reader keeps.
constexpr UI16 kBufferSize = 1024;

// A red line that names the upgrade file and what is wrong with it.
void PrintFileProblem(const char *pFileName, const char *pProblem)
{
    std::string sText = std::string("upgrade file \"") + pFileName + "\" " + pProblem;
    UpgradeUI().PrintStr(UIMSG_FAIL, sText.c_str());
}

} // namespace

ZufUpgrade::ZufUpgrade()
    : Buffer(nullptr), BufferSize(0), File(nullptr), SuccessMessage(UIMSG_UPGRADE_SUCCESS), Progress2Done(0),
      mnLastStatus(0), mnReadErrno(0)
{
}

ZufUpgrade::~ZufUpgrade()
{
    Release();
}

void ZufUpgrade::Release()
{
    delete[] Buffer;
    Buffer = nullptr;
    BufferSize = 0;
    if (File)
        fclose(File);
    File = nullptr;
}

// Static, so it can be handed to FrmProcessStream as a plain callback; pRunner is the object that
// Pass passes as this. For example, with BufferSize 1024 and nKept 100, up to 924 bytes are read
// into Buffer + 100.
UI16 ZufUpgrade::ReadChunk(void *pRunner, UI32 nKept, UI32 *pnGot)
{
    ZufUpgrade *pSelf = static_cast<ZufUpgrade *>(pRunner);
    *pnGot = 0;
    if (!pSelf || !pSelf->File || !pSelf->Buffer || nKept >= pSelf->BufferSize)
        return RESULT_EOF;
    // Cleared so that an errno left over from an earlier call is not blamed; a stream error with
    // errno still 0 is recorded as EIO.
    errno = 0;
    size_t nGot = fread(pSelf->Buffer + nKept, 1, pSelf->BufferSize - nKept, pSelf->File);
    *pnGot = (UI32)nGot;
    // A short read that returns bytes counts as success; end of file or an error shows up on the
    // next call, when 0 bytes come back.
    if (nGot > 0)
        return 0;
    // A read error is no end of file: the pass must not pass for complete.
    if (ferror(pSelf->File))
    {
        pSelf->mnReadErrno = errno ? errno : EIO;
        return GENERIC_FAIL;
    }
    return RESULT_EOF;
}

// One pass of the reader over the file. A file that cannot be opened or read
// is named with the system's reason; a file the dry run rejects is named
// with the reader's code, so that no failure goes by without a reason.
UI16 ZufUpgrade::Pass(const char *pFileName, bool fDryRun)
{
    // Closes a file left by an earlier pass and frees its buffer before a new one is opened.
    Release();
    mnReadErrno = 0;
    File = fopen(pFileName, "rb");
    if (!File)
    {
        int nErrno = errno;
        std::string sWhy = std::string("cannot be opened: ") + strerror(nErrno);
        PrintFileProblem(pFileName, sWhy.c_str());
        return GENERIC_FAIL;
    }
    // With nothrow, a failed allocation returns MALLOC_FAIL instead of throwing, and Release
    // closes the file just opened.
    Buffer = new (std::nothrow) UI8[kBufferSize];
    if (!Buffer)
    {
        Release();
        return MALLOC_FAIL;
    }
    BufferSize = kBufferSize;
    UI16 nStatus = FrmProcessStream(&ZufUpgrade::ReadChunk, this, Buffer, BufferSize);
    delete[] Buffer;
    Buffer = nullptr;
    BufferSize = 0;
    // A read error is reported before the reader's code; a rejection is named only in the dry run.
    if (mnReadErrno != 0)
    {
        std::string sWhy = std::string("cannot be read: ") + strerror(mnReadErrno);
        PrintFileProblem(pFileName, sWhy.c_str());
    }
    else if (fDryRun && nStatus != 0)
    {
        std::string sWhy = std::string("rejected: ") + ResultCodeName(nStatus);
        PrintFileProblem(pFileName, sWhy.c_str());
    }
    // Only the real pass prints an outcome, so a dry run that succeeds prints nothing.
    if (!fDryRun)
    {
        AtUpgradeUI &ui = UpgradeUI();
        if (nStatus == 0)
            ui.Print((int)SuccessMessage);
        else
            ui.PrintStr(UIMSG_UPGRADE_FAILED, ResultCodeName(nStatus));
    }
    Release();
    return nStatus;
}

bool ZufUpgrade::DryRun(const char *pFileName)
{
    // The flag is set only for the dry pass and is cleared afterwards, whatever the result.
    gAtConfig.Platform |= PLATFORM_DRYRUN_FLAG;
    mnLastStatus = Pass(pFileName, true);
    gAtConfig.Platform &= (TTargetPlatform)~PLATFORM_DRYRUN_FLAG;
    return mnLastStatus == 0;
}

bool ZufUpgrade::Program(const char *pFileName)
{
    // Cleared so that this pass is always the real one, even if the flag was left set.
    gAtConfig.Platform &= (TTargetPlatform)~PLATFORM_DRYRUN_FLAG;
    mnLastStatus = Pass(pFileName, false);
    return mnLastStatus == 0;
}

bool ZufUpgrade::Run(const char *pFileName)
{
    if (!DryRun(pFileName))
        return false;
    AtUpgradeUI &ui = UpgradeUI();
    // The range of bar 2 is WriteTotal plus EraseEstimate, read after the dry run. The bar is
    // hidden whatever Program returns.
    ui.Progress2Start(0, (int)(gAtConfig.WriteTotal + gAtConfig.EraseEstimate));
    Progress2Done = 0;
    ui.Progress2Set(0);
    bool fOk = Program(pFileName);
    ui.Progress2Hide();
    return fOk;
}

// ---------------------------------------------------------------- test

void TTestBaseOnRxData::OnRxData(UI32 nCount)
{
    if (Test)
        Test->OnRxData(nCount);
}

// The handler is allocated here and deleted by the destructor. Copying is deleted, so it is never
// freed twice.
TTestBase::TTestBase() : Port(nullptr), RxCount(0), RxHandler(new TTestBaseOnRxData(this))
{
    memset(TxBuffer, 0, sizeof TxBuffer);
    memset(RxBuffer, 0, sizeof RxBuffer);
}

TTestBase::~TTestBase()
{
    delete RxHandler;
}

void TTestBase::OnRxData(UI32 nCount)
{
    SerialReceiveInto(Port, RxBuffer, BUFFER_SIZE, &RxCount, nCount);
}

UI16 RunPostUpgradeTest(TTestBase &rTest)
{
    // gTest points at the test only while it runs and is reset before the return.
    gTest = &rTest;
    UI16 r = rTest.Init(gAtConfig.TestNumber, gAtConfig.TestData);
    if (r == 0)
        r = gAtConfig.AutoMode ? rTest.RunAuto(gAtConfig.TestNumber) : rTest.Run(gAtConfig.TestNumber);
    if (r == 0)
        r = rTest.Check(gAtConfig.TestNumber, gAtConfig.TestData);
    // Close runs after any failure, and its own result is ignored.
    rTest.Close();
    gTest = nullptr;
    return r;
}

UI16 RunPostUpgradeTest()
{
    // Every step of TTestNone returns 0, so this always returns 0.
    TTestNone test;
    return RunPostUpgradeTest(test);
}
