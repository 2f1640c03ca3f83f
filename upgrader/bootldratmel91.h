#ifndef BOOTLDRATMEL91_H
#define BOOTLDRATMEL91_H

// The module boot loader's byte protocol over a TSerialPortBase: command
// frames, reply checks and waits, synchronisation, opening and closing, and
// the flash operations (banks, sector maps, erase, write, verify, query).
// Model classes fix the command letters, the entry into the loader and the
// platform id.

#include <initializer_list>
#include <string>
#include <vector>

#include "bootldrbase.h"
#include "serialport.h"
#include "zufresult.h"

class TBootLdrAtmel91;

// Hands the port's data-available announcements to the loader.
class TBootLdrAtmelOnRxData : public TSerialOnRxData
{
public:
    explicit TBootLdrAtmelOnRxData(TBootLdrAtmel91 *pLoader) : Loader(pLoader) {}
    void OnRxData(UI32 nCount) override;

    TBootLdrAtmel91 *Loader;
};

// Indexes of the command table.
enum
{
    BLCMD_SYNC = 0,
    BLCMD_ACK = 1,
    BLCMD_ERASE = 2,
    BLCMD_WRITE = 3,
    BLCMD_READ = 4,
    BLCMD_DATA = 5,
    BLCMD_FAIL = 6,
    BLCMD_ATS = 7,
    BLCMD_VERIFY = 8,
    BLCMD_PLATFORM = 9,
    BLCMD_NACK = 10,
    BLCMD_UNUSED = 11,
    BLCMD_QUERY = 12,
};

constexpr UI32 BOOTLDR_BUFFER_SIZE = 32768;
constexpr UI32 BOOTLDR_MESSAGE_SIZE = 4096;
constexpr UI32 BOOTLDR_MAX_PACKET = 128;
constexpr UI16 BOOTLDR_MAX_QUERY_VALUES = 62;

// Reply timeouts in milliseconds.
constexpr UI32 BOOTLDR_ACK_TIMEOUT = 2000;
constexpr UI32 BOOTLDR_ATS_TIMEOUT = 2000;
constexpr UI32 BOOTLDR_DATA_TIMEOUT = 10000;
constexpr UI32 BOOTLDR_QUERY_TIMEOUT = 5000;

class TBootLdrAtmel91 : public TBootLdrBase
{
public:
    TBootLdrAtmel91();
    ~TBootLdrAtmel91() override;
    TBootLdrAtmel91(const TBootLdrAtmel91 &) = delete;
    TBootLdrAtmel91 &operator=(const TBootLdrAtmel91 &) = delete;

    UI16 Open() override;
    void Close() override;
    UI16 RegisterBank(UI8 nBank, UI32 nBase, UI8 nSubBankCount, UI32 nSubBankSize, UI8 nFlag) override;
    UI16 UnregisterBank(UI8 nBank) override;
    UI16 SetBank(UI8 nBank, UI8 nSubBank) override;
    UI16 WriteStart(UI32 nOffset, UI32 nLength, UI32 nParam) override;
    UI16 WriteEnd() override;
    UI16 WriteData(const UI8 *pData, UI32 nOffset, UI32 nLength) override;
    UI16 Erase(UI32 nOffset, UI32 nLength) override;
    UI16 SetSectorMap(const TSectorMapItem *pItems, UI32 nCount) override;
    UI16 AutoSelectBank(UI8 nBank, UI8 &nSubBankOut) override;
    UI16 Query(UI32 nId, const UI32 *pValues, UI16 nCount) override;

    virtual UI16 SendPlatform(UI32 nPlatformId);
    virtual UI16 WritePackets(TBankInfo &bank, const UI8 *pData, UI32 nOffset, UI32 nLength);
    virtual UI16 VerifyBlock(TBankInfo &bank, const UI8 *pData, UI32 nOffset, UI32 nLength);
    virtual UI16 Sync();
    virtual void ReportEnterFailure() = 0;

    // Called from RxHandler: nCount bytes wait at the port.
    void OnRxData(UI32 nCount);

    // The sector of the bank's map that holds the offset.
    static UI16 FindSector(const TBankInfo &bank, uint64_t nOffset, uint64_t &nStart, UI32 &nSize);

    TSerialPortBase *Port;
    UI8 TxBuffer[BOOTLDR_BUFFER_SIZE];
    UI8 RxBuffer[BOOTLDR_BUFFER_SIZE];
    UI8 *PacketBuffer;
    UI32 RxCount;
    TBankInfo Banks[BOOTLDR_BANK_COUNT];
    char MessageText[BOOTLDR_MESSAGE_SIZE];
    UI8 CurrentBank;
    UI8 CurrentSubBank;
    UI32 WriteAddress;
    UI32 WriteLength;
    UI32 WriteParam;
    UI32 BytesWritten;
    UI32 MaxPacket;
    UI8 Commands[256];
    UI8 VersionMajor;
    UI8 VersionMinor;
    TBootLdrAtmelOnRxData *RxHandler;

private:
    // Port failures of a loader entry that may still be tried again: told
    // once the entry gives up, dropped when a try succeeds.
    void HoldPortFailures();
    void EndHoldingPortFailures(bool fTell);
    void ShowPortFailure(const std::string &rWhy);

    std::string msPortFailureShown;
    bool mfHoldingPortFailures = false;
    std::vector<std::string> maHeldPortFailures;

protected:
    // --- port ---
    bool OpenPort(const char *pCom, int nBaud, int nParity, int nStopBits, int nDataBits);
    bool OpenPortRetry(const char *pCom, int nBaud, int nParity, int nStopBits, int nDataBits, UI32 nTimeoutMs);
    void ClosePort();
    bool IsPortOpen();
    void PortSetBreak();
    void PortClearBreak();
    void PortDTROff();
    void PortFlushOut();
    void PortPutString(const char *pText);
    void PortPutBlock(const UI8 *pData, UI16 nLength);
    bool PortGetCTS();
    void FlushRx();
    void FlushAll();
    // Shows the port's own account of its failure (which device, and why)
    // as a failure line, each distinct one once: the result code alone does
    // not tell a refused open from a lost line. While the loader entry may
    // still be tried again, the account waits for its outcome.
    void ReportPortFailure();

    // --- time ---
    // Waits pumping messages; a closing window ends the wait early unless
    // fEndOnClose is false.
    void WaitMs(UI32 nMs, bool fEndOnClose = true);
    static UI32 ElapsedMs(UI32 nStartTick);

    // --- replies ---
    UI16 WaitRx(UI32 nCount, UI32 nTimeoutMs);
    UI16 WaitAck(UI32 nTimeoutMs);
    UI16 WaitAts(UI32 nTimeoutMs);
    UI16 WaitDataReply(UI32 nCount, UI32 nTimeoutMs);
    UI16 WaitQueryReply(UI32 nTimeoutMs);
    void ReportUnexpectedReply();

    // --- frames ---
    // A field of a command frame: a byte, or a 32-bit word little-endian.
    struct SFrameField
    {
        UI32 mnValue;
        UI8 mnBytes;
    };
    static SFrameField Word(UI32 nValue) { return { nValue, 4 }; }
    static SFrameField Byte(UI8 nValue) { return { nValue, 1 }; }
    // Every command goes out this way: both directions flushed (RxCount
    // back to 0), the command's letter from the table, the fields, then
    // nMoreWords further words. The caller's wait follows at once.
    void SendFrame(int nCommand, std::initializer_list<SFrameField> aFields, const UI32 *pMoreWords = nullptr,
                   UI32 nMoreWords = 0);
    // SendFrame, then the ACK wait of 2000 ms.
    UI16 SendAwaitAck(int nCommand, std::initializer_list<SFrameField> aFields);
    // Flushes both directions and sends a frame built elsewhere.
    void SendBytes(const UI8 *pFrame, UI32 nLength);
    UI16 SendErase(const TBankInfo &bank, UI32 nSectorStart);
    UI16 SendWriteSetup(const TBankInfo &bank, UI32 nOffset, UI8 nLength);
    UI16 SendRead(const TBankInfo &bank, UI32 nOffset, UI8 nCount);
    UI16 SendData(UI8 nLength);
    UI16 SendQuery(const TBankInfo &bank, UI32 nId, const UI32 *pValues, UI16 nCount);
    UI16 SendVerify(const TBankInfo &bank, const UI8 *pData, UI32 nOffset, UI32 nLength);
    UI32 DataAddress(const TBankInfo &bank, UI32 nOffset) const;

    static void PutU32LE(UI8 *pDest, UI32 nValue);
    static UI32 ByteSum(const UI8 *pData, UI32 nLength);

    void SetCommand(int nIndex, UI8 nLetter) { Commands[nIndex & 0xFF] = nLetter; }
    UI16 SetMaxPacket(UI32 nSize);

    static void InitBankInfo(TBankInfo &bank);
    static void FreeBankInfo(TBankInfo &bank);
};

#endif
