// Boot-loader protocol: port handling, frames, reply waits, sync, open, close.

#include "bootldratmel91.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "atconfig.h"
#include "atupgradeui.h"
#include "loaderops.h"
#include "platform.h"
#include "uimessages.h"

namespace {

// A reply wait lets the host block this long at a time between events, so
// that a wait never spins a core.
constexpr UI32 kPumpBlockMs = 1;
// After an 'f' the error code byte may trail the letter.
constexpr UI32 kFailCodeWaitMs = 100;
// Fixed waits wake every 25 ms to pump messages, so WaitMs can run over by up to about one step.
constexpr UI32 kFixedWaitStepMs = 25;
// OpenPortRetry sleeps this long after a failed open, so a port is tried about once a second.
constexpr UI32 kOpenRetrySleepMs = 1000;
constexpr UI32 kVirtualCloseSleepMs = 1000;

const char *FailText(UI8 nCode)
{
    static const char *const aText[] = {
        "Unknown error",
        "Flash Write Error",
        "Flash Read Error",
        "Flash Erase Sector Error",
        "Unrecognised command",
        "Platform ID mismatch",
    };
    // Code 0 and every code above 5 give "Unknown error"; codes 1 to 5 index their own text.
    return (nCode >= 1 && nCode <= 5) ? aText[nCode] : aText[0];
}

} // namespace

void TBootLdrAtmelOnRxData::OnRxData(UI32 nCount)
{
    // Data that arrives while no loader is attached is ignored.
    if (Loader)
        Loader->OnRxData(nCount);
}

// ---------------------------------------------------------------- life

TBootLdrAtmel91::TBootLdrAtmel91()
    : Port(nullptr), PacketBuffer(nullptr), RxCount(0), CurrentBank(0), CurrentSubBank(0),
      WriteAddress(0), WriteLength(0), WriteParam(0), BytesWritten(0), MaxPacket(0),
      VersionMajor(0), VersionMinor(0), RxHandler(new TBootLdrAtmelOnRxData(this))
{
    memset(TxBuffer, 0, sizeof TxBuffer);
    memset(RxBuffer, 0, sizeof RxBuffer);
    memset(MessageText, 0, sizeof MessageText);
    // Every command index starts as 0x80, and sync and platform keep that letter. An index that is
    // never set still sends 0x80.
    memset(Commands, 0x80, sizeof Commands);
    SetCommand(BLCMD_SYNC, 0x80);
    SetCommand(BLCMD_ACK, 'A');
    SetCommand(BLCMD_ERASE, 'E');
    SetCommand(BLCMD_WRITE, 'W');
    SetCommand(BLCMD_READ, 'R');
    SetCommand(BLCMD_DATA, 'D');
    SetCommand(BLCMD_FAIL, 'F');
    SetCommand(BLCMD_ATS, 'B');
    SetCommand(BLCMD_VERIFY, 'V');
    SetCommand(BLCMD_PLATFORM, 0x80);
    SetCommand(BLCMD_NACK, 'N');
    SetCommand(BLCMD_UNUSED, 'Z');
    SetCommand(BLCMD_QUERY, 'Q');
    for (TBankInfo &bank : Banks)
        InitBankInfo(bank);
    // The constructor ignores a failed allocation here; it shows only as MaxPacket 0 and a null
    // PacketBuffer.
    SetMaxPacket(BOOTLDR_MAX_PACKET);
}

TBootLdrAtmel91::~TBootLdrAtmel91()
{
    delete[] PacketBuffer;
    PacketBuffer = nullptr;
    for (TBankInfo &bank : Banks)
        FreeBankInfo(bank);
    delete RxHandler;
    RxHandler = nullptr;
    delete Port;
    Port = nullptr;
}

UI16 TBootLdrAtmel91::SetMaxPacket(UI32 nSize)
{
    delete[] PacketBuffer;
    // The size is rounded down to even, and 32 spare bytes follow the MaxPacket data bytes, which
    // leaves room for the letter and checksum that SendData adds. A request of 1025 gives
    // MaxPacket 1024 and a 1056-byte buffer. The old buffer is freed first, so a failure leaves
    // both PacketBuffer null and MaxPacket 0.
    nSize &= ~(UI32)1;
    PacketBuffer = new (std::nothrow) UI8[nSize + 32];
    if (!PacketBuffer)
    {
        MaxPacket = 0;
        return MALLOC_FAIL;
    }
    MaxPacket = nSize;
    return 0;
}

void TBootLdrAtmel91::InitBankInfo(TBankInfo &bank)
{
    bank.Base = 0;
    bank.SubBankCount = 0;
    bank.SubBankSize = 0;
    bank.Flag = 0;
    bank.SectorMap = nullptr;
    bank.SectorMapCount = 0;
}

void TBootLdrAtmel91::FreeBankInfo(TBankInfo &bank)
{
    // Each bank owns its sector map array.
    delete[] bank.SectorMap;
    bank.SectorMap = nullptr;
    bank.SectorMapCount = 0;
}

// ---------------------------------------------------------------- port

bool TBootLdrAtmel91::OpenPort(const char *pCom, int nBaud, int nParity, int nStopBits, int nDataBits)
{
    // ClosePort deletes the port object, so after a reopen a fresh one is created below.
    if (IsPortOpen())
        ClosePort();
    if (!Port)
        Port = NewSerialPortTarget(RxHandler);
    if (!Port)
        return false;
    if (Port->Open(pCom, nBaud, nParity, nStopBits, nDataBits))
        return true;
    ReportPortFailure();
    return false;
}

bool TBootLdrAtmel91::OpenPortRetry(const char *pCom, int nBaud, int nParity, int nStopBits, int nDataBits,
                                    UI32 nTimeoutMs)
{
    if (IsPortOpen())
        ClosePort();
    UI32 nStart = TickCount();
    AtUpgradeUI &ui = UpgradeUI();
    ui.Progress1Start(0, (int)nTimeoutMs);
    bool fClosing = false;
    // The loop ends when the timeout runs out, the port opens or the window starts closing.
    // Progress bar 1 shows the elapsed milliseconds against nTimeoutMs.
    for (UI32 nElapsed = ElapsedMs(nStart); nElapsed < nTimeoutMs && !IsPortOpen(); nElapsed = ElapsedMs(nStart))
    {
        ui.Progress1Set((int)nElapsed);
        fClosing = BootLdrPumpMessages(0);
        if (fClosing)
            break;   // the window is closing: no more tries
        if (!Port)
            Port = NewSerialPortTarget(RxHandler);
        if (!Port || !Port->Open(pCom, nBaud, nParity, nStopBits, nDataBits))
            SleepMs(kOpenRetrySleepMs);
    }
    ui.Progress1Hide();
    if (IsPortOpen())
        return true;
    // A run that ends because the window is closing reports no port failure.
    if (!fClosing)
        ReportPortFailure();
    return false;
}

void TBootLdrAtmel91::ReportPortFailure()
{
    std::string sWhy = Port ? Port->LastError() : std::string();
    // A port with no reason text reports nothing.
    if (sWhy.empty())
        return;
    if (mfHoldingPortFailures)
        maHeldPortFailures.push_back(sWhy);
    else
        ShowPortFailure(sWhy);
}

void TBootLdrAtmel91::ShowPortFailure(const std::string &rWhy)
{
    // Only the text shown last is remembered. The same reason twice in a row is shown once, but it
    // is shown again after a different one.
    if (rWhy == msPortFailureShown)
        return;
    msPortFailureShown = rWhy;
    UpgradeUI().PrintStr(UIMSG_FAIL, rWhy.c_str());
}

void TBootLdrAtmel91::HoldPortFailures()
{
    maHeldPortFailures.clear();
    mfHoldingPortFailures = true;
}

void TBootLdrAtmel91::EndHoldingPortFailures(bool fTell)
{
    mfHoldingPortFailures = false;
    // With fTell false, the held reasons are dropped without being shown.
    if (fTell)
    {
        for (const std::string &sWhy : maHeldPortFailures)
            ShowPortFailure(sWhy);
    }
    maHeldPortFailures.clear();
}

void TBootLdrAtmel91::ClosePort()
{
    if (!Port)
        return;
    Port->Close();
    if (gAtConfig.Virtual)
        SleepMs(kVirtualCloseSleepMs);
    // The port object itself is destroyed, so IsPortOpen is false until a port is created again.
    delete Port;
    Port = nullptr;
}

bool TBootLdrAtmel91::IsPortOpen() { return Port && Port->IsOpen(); }
void TBootLdrAtmel91::PortSetBreak() { if (Port) Port->SetBreak(); }
void TBootLdrAtmel91::PortClearBreak() { if (Port) Port->ClearBreak(); }
void TBootLdrAtmel91::PortDTROff() { if (Port) Port->DTROff(); }
void TBootLdrAtmel91::PortFlushOut() { if (Port) Port->FlushOut(); }
void TBootLdrAtmel91::PortPutString(const char *pText) { if (Port) Port->PutString(pText); }
void TBootLdrAtmel91::PortPutBlock(const UI8 *pData, UI16 nLength) { if (Port) Port->PutBlock(pData, nLength); }
bool TBootLdrAtmel91::PortGetCTS() { return Port && Port->GetCTS(); }

void TBootLdrAtmel91::FlushRx()
{
    if (Port)
        Port->FlushIn();
    // Resetting RxCount makes the next reply wait count from the first byte.
    RxCount = 0;
}

void TBootLdrAtmel91::FlushAll()
{
    FlushRx();
    PortFlushOut();
}

void TBootLdrAtmel91::OnRxData(UI32 nCount)
{
    // SerialReceiveInto gets the buffer's capacity together with RxCount, and RxCount is what
    // WaitRx measures against.
    SerialReceiveInto(Port, RxBuffer, BOOTLDR_BUFFER_SIZE, &RxCount, nCount);
}

// ---------------------------------------------------------------- time

UI32 TBootLdrAtmel91::ElapsedMs(UI32 nStartTick)
{
    // When the tick counter has wrapped, the ticks up to the top of its range are added to those
    // since zero.
    UI32 nNow = TickCount();
    if (nNow >= nStartTick)
        return nNow - nStartTick;
    return (0xFFFFFFFFu - nStartTick) + nNow;
}

void TBootLdrAtmel91::WaitMs(UI32 nMs, bool fEndOnClose)
{
    // The wait pumps messages even when fEndOnClose is false; it just does not stop early.
    UI32 nStart = TickCount();
    while (ElapsedMs(nStart) < nMs)
    {
        // A closing window ends the run soon, not after every fixed wait.
        if (BootLdrPumpMessages(0) && fEndOnClose)
            return;
        SleepMs(kFixedWaitStepMs);
    }
}

// ---------------------------------------------------------------- replies

UI16 TBootLdrAtmel91::WaitRx(UI32 nCount, UI32 nTimeoutMs)
{
    // The count is capped at the buffer size, so a larger request waits for a full buffer.
    if (nCount > BOOTLDR_BUFFER_SIZE)
        nCount = BOOTLDR_BUFFER_SIZE;
    UI32 nStart = TickCount();
    while (RxCount < nCount)
    {
        // The count is checked again after each pump, so data taken in during the pump ends the
        // wait without a needless timeout check.
        if (BootLdrPumpMessages(kPumpBlockMs))
            return ZUF_USER_CLOSE;
        if (RxCount >= nCount)
            break;
        // A line that hung up (an adapter pulled, the far end gone) closes
        // its port: no reply can come, so waiting out the timeout is no use.
        if (!IsPortOpen())
        {
            ReportPortFailure();
            return ZUF_COMPORT_OPENFAIL;
        }
        if (ElapsedMs(nStart) > nTimeoutMs)
            return ZUF_RESP_TIMEOUT;
    }
    return 0;
}

void TBootLdrAtmel91::ReportUnexpectedReply()
{
    AtUpgradeUI &ui = UpgradeUI();
    UI8 nLetter = RxBuffer[0];
    if (nLetter == Commands[BLCMD_FAIL])
    {
        // After 'F' the code byte gets up to 100 ms to arrive. Without it the code counts as 0 and
        // the message is "Unknown error". A letter not named here prints nothing.
        if (RxCount < 2)
            WaitRx(2, kFailCodeWaitMs);
        UI8 nCode = RxCount >= 2 ? RxBuffer[1] : 0;
        snprintf(MessageText, sizeof MessageText, "%s", FailText(nCode));
        ui.PrintStr(UIMSG_BOOTLOADER_ERROR, MessageText);
    }
    else if (nLetter == Commands[BLCMD_ACK])
        ui.Print(UIMSG_UNEXPECTED_ACK);
    else if (nLetter == Commands[BLCMD_NACK])
        ui.Print(UIMSG_UNEXPECTED_NACK);
    else if (nLetter == Commands[BLCMD_ATS])
        ui.Print(UIMSG_UNEXPECTED_ATS);
    else if (nLetter == Commands[BLCMD_DATA])
        ui.Print(UIMSG_UNEXPECTED_DATA);
}

UI16 TBootLdrAtmel91::WaitAck(UI32 nTimeoutMs)
{
    UI16 r = WaitRx(1, nTimeoutMs);
    if (RESULT_IS_FAIL(r))
        return r;
    // Only the first byte is checked; no further bytes are awaited.
    if (RxBuffer[0] != Commands[BLCMD_ACK])
    {
        ReportUnexpectedReply();
        return ZUF_NOT_ACK;
    }
    return 0;
}

UI16 TBootLdrAtmel91::WaitAts(UI32 nTimeoutMs)
{
    // The status reply is 14 bytes, and bytes 6 and 7 carry the version that Open prints.
    UI16 r = WaitRx(14, nTimeoutMs);
    if (RESULT_IS_FAIL(r))
        return r;
    if (RxBuffer[0] != Commands[BLCMD_ATS])
    {
        ReportUnexpectedReply();
        return ZUF_NOT_ATS;
    }
    VersionMajor = RxBuffer[6];
    VersionMinor = RxBuffer[7];
    return 0;
}

UI16 TBootLdrAtmel91::WaitDataReply(UI32 nCount, UI32 nTimeoutMs)
{
    // The reply is the letter, nCount data bytes and a checksum byte: nCount + 2 bytes. The
    // checksum is the low 8 bits of the data sum, so data 0x80, 0x90 sums to 0x110 and needs a
    // checksum of 0x10.
    UI16 r = WaitRx(nCount + 2, nTimeoutMs);
    if (RESULT_IS_FAIL(r))
        return r;
    if (RxBuffer[0] != Commands[BLCMD_DATA])
    {
        ReportUnexpectedReply();
        return ZUF_NOT_DATA;
    }
    if ((UI8)ByteSum(RxBuffer + 1, nCount) != RxBuffer[nCount + 1])
        return ZUF_CHECKSUM_ERROR;
    return 0;
}

UI16 TBootLdrAtmel91::WaitQueryReply(UI32 nTimeoutMs)
{
    UI16 r = WaitRx(2, nTimeoutMs);
    if (RESULT_IS_FAIL(r))
        return r;
    // Unlike the other waits, a wrong letter here is not reported to the user. The second byte
    // gives the payload length, and the wait goes on for that length plus the 2 header bytes.
    if (RxBuffer[0] != Commands[BLCMD_QUERY])
        return ZUF_NOT_QUERY_RESPONSE;
    return WaitRx((UI32)RxBuffer[1] + 2, nTimeoutMs);
}

// ---------------------------------------------------------------- frames

void TBootLdrAtmel91::PutU32LE(UI8 *pDest, UI32 nValue)
{
    // 0x12345678 is stored as 78 56 34 12.
    pDest[0] = (UI8)nValue;
    pDest[1] = (UI8)(nValue >> 8);
    pDest[2] = (UI8)(nValue >> 16);
    pDest[3] = (UI8)(nValue >> 24);
}

UI32 TBootLdrAtmel91::ByteSum(const UI8 *pData, UI32 nLength)
{
    UI32 nSum = 0;
    for (UI32 i = 0; i < nLength; i++)
        nSum += pData[i];
    return nSum;
}

UI32 TBootLdrAtmel91::DataAddress(const TBankInfo &bank, UI32 nOffset) const
{
    // With Base 0x100000, SubBankSize 0x10000, CurrentSubBank 2 and offset 0x20, the address is
    // 0x120020.
    return bank.Base + nOffset + (UI32)CurrentSubBank * bank.SubBankSize;
}

void TBootLdrAtmel91::SendFrame(int nCommand, std::initializer_list<SFrameField> aFields, const UI32 *pMoreWords,
                                UI32 nMoreWords)
{
    UI32 n = 0;
    // The frame is the command letter, each field in order (one byte when mnBytes is 1, else four
    // little-endian bytes), then the extra words. Nothing checks the total against TxBuffer's
    // size.
    TxBuffer[n++] = Commands[nCommand & 0xFF];
    for (const SFrameField &f : aFields)
    {
        if (f.mnBytes == 1)
            TxBuffer[n++] = (UI8)f.mnValue;
        else
        {
            PutU32LE(TxBuffer + n, f.mnValue);
            n += 4;
        }
    }
    for (UI32 i = 0; i < nMoreWords; i++, n += 4)
        PutU32LE(TxBuffer + n, pMoreWords[i]);
    SendBytes(TxBuffer, n);
}

UI16 TBootLdrAtmel91::SendAwaitAck(int nCommand, std::initializer_list<SFrameField> aFields)
{
    SendFrame(nCommand, aFields);
    return WaitAck(BOOTLDR_ACK_TIMEOUT);
}

void TBootLdrAtmel91::SendBytes(const UI8 *pFrame, UI32 nLength)
{
    // Stale input goes, so that the reply is read from its first byte.
    FlushAll();
    PortPutBlock(pFrame, (UI16)nLength);
}

UI16 TBootLdrAtmel91::Sync()
{
    // The sync letter must be answered by a status reply, and then the host sends an acknowledge
    // and waits for one in return.
    SendFrame(BLCMD_SYNC, {});
    UI16 r = WaitAts(BOOTLDR_ATS_TIMEOUT);
    if (RESULT_IS_FAIL(r))
        return r;
    return SendAwaitAck(BLCMD_ACK, {});
}

UI16 TBootLdrAtmel91::SendPlatform(UI32 nPlatformId)
{
    return SendAwaitAck(BLCMD_PLATFORM, { Word(nPlatformId) });
}

UI16 TBootLdrAtmel91::SendErase(const TBankInfo &bank, UI32 nSectorStart)
{
    // Erase addresses use the bank base only; unlike reads, writes and verifies, they have no
    // sub-bank term.
    return SendAwaitAck(BLCMD_ERASE, { Word(bank.Base + nSectorStart) });
}

UI16 TBootLdrAtmel91::SendWriteSetup(const TBankInfo &bank, UI32 nOffset, UI8 nLength)
{
    return SendAwaitAck(BLCMD_WRITE, { Word(DataAddress(bank, nOffset)), Byte(nLength) });
}

UI16 TBootLdrAtmel91::SendRead(const TBankInfo &bank, UI32 nOffset, UI8 nCount)
{
    SendFrame(BLCMD_READ, { Word(DataAddress(bank, nOffset)), Byte(nCount) });
    return WaitDataReply(nCount, BOOTLDR_DATA_TIMEOUT);
}

UI16 TBootLdrAtmel91::SendData(UI8 nLength)
{
    // The caller has put the data at PacketBuffer + 1.
    PacketBuffer[0] = Commands[BLCMD_DATA];
    // The frame is the letter, nLength bytes and one checksum byte, nLength + 2 in all. Index 1 +
    // nLength lies inside the spare bytes that SetMaxPacket adds.
    PacketBuffer[1 + nLength] = (UI8)ByteSum(PacketBuffer + 1, nLength);
    SendBytes(PacketBuffer, (UI32)nLength + 2);
    return WaitAck(BOOTLDR_ACK_TIMEOUT);
}

UI16 TBootLdrAtmel91::SendVerify(const TBankInfo &bank, const UI8 *pData, UI32 nOffset, UI32 nLength)
{
    // The verify sum is the full 32-bit byte sum, not cut to 8 bits like the data checksum.
    return SendAwaitAck(BLCMD_VERIFY, { Word(DataAddress(bank, nOffset)), Word(nLength), Word(ByteSum(pData, nLength)) });
}

UI16 TBootLdrAtmel91::SendQuery(const TBankInfo &, UI32 nId, const UI32 *pValues, UI16 nCount)
{
    // The bank is not used. The count is capped, then sent as one byte before the values.
    if (nCount > BOOTLDR_MAX_QUERY_VALUES)
        nCount = BOOTLDR_MAX_QUERY_VALUES;
    SendFrame(BLCMD_QUERY, { Word(nId), Byte((UI8)nCount) }, pValues, nCount);
    return WaitQueryReply(BOOTLDR_QUERY_TIMEOUT);
}

// ---------------------------------------------------------------- open, close

UI16 TBootLdrAtmel91::Open()
{
    AtUpgradeUI &ui = UpgradeUI();
    char *pCom = nullptr;
    gAtConfig.GetComText(&pCom);
    const TCommSettings &s = gAtConfig.Settings;
    if (!OpenPort(pCom, s.Baudrate, s.Parity, s.StopBits, s.DataBits))
        return ZUF_COMPORT_OPENFAIL;

    UI16 r = 0;
    // A port that fails a try may work again for the next one: a run that
    // then succeeds has no failure to tell.
    HoldPortFailures();
    // Each of up to three tries enters the loader and then syncs. The message after a failed try
    // tells which step failed, and it is printed after the last try too.
    for (int nTry = 0; nTry < 3; nTry++)
    {
        r = EnterLoader();
        bool fEntered = !RESULT_IS_FAIL(r);
        if (fEntered)
        {
            r = Sync();
            if (!RESULT_IS_FAIL(r))
                break;
        }
        if (r == ZUF_USER_CLOSE || BootLdrPumpMessages(0))
        {
            EndHoldingPortFailures(true);
            return ZUF_USER_CLOSE;   // the window is closing: no retry
        }
        ui.Print(fEntered ? UIMSG_SYNC_RETRY : UIMSG_ENTER_RETRY);
    }
    // The held port failures are shown only when every try failed.
    EndHoldingPortFailures(RESULT_IS_FAIL(r));
    if (RESULT_IS_FAIL(r))
    {
        ui.Print(UIMSG_FLASH_MODE_FAIL);
        ReportEnterFailure();
        return r;
    }
    char aVersion[16];
    snprintf(aVersion, sizeof aVersion, "%d.%d", VersionMajor, VersionMinor);
    ui.PrintStr(UIMSG_SYNCHRONISED, aVersion);
    return 0;
}

void TBootLdrAtmel91::Close()
{
    // The module sees the closing break in full, also when the window closes.
    WaitMs(500, false);
    // Waits that do not end on closing keep the full 500 ms before the break and the full 1000 ms
    // of break.
    PortSetBreak();
    WaitMs(1000, false);
    PortClearBreak();
    if (IsPortOpen())
        ClosePort();
}
