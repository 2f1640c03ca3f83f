#ifndef SIMMODULE_H
#define SIMMODULE_H

// A radio module in software: firmware that starts its boot loader on
// "AT+FUP\r", and a boot loader that answers the byte protocol over a flash
// image. Bytes from the host go in through Receive; the answers collect in
// an output queue that the link takes with TakeOutput. It knows nothing of
// the upgrader, so that a pseudo-terminal can stand in front of it too.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A way to go wrong, applied to the frames of one command letter (0: all).
enum class SimFault
{
    None,
    Silent,        // answer nothing
    Fail,          // answer 'f' and the code
    Nack,          // answer 'n'
    BadReadSum,    // a read reply whose sum byte is off by one
    Raw,           // answer the given bytes instead
};

struct SimFrame
{
    std::vector<uint8_t> Bytes;   // the whole frame, command letter first
};

class SimModule
{
public:
    static constexpr int LoaderBaud = 115200;

    SimModule(uint32_t nFlashBase, uint32_t nSectorSize, uint32_t nSectorCount, uint32_t nPlatformId);

    // --- the line ---
    void Receive(const uint8_t* pData, size_t nLen);
    size_t PendingOutput() const { return maOutput.size() - mnOutputRead; }
    size_t TakeOutput(uint8_t* pDest, size_t nMax);
    void ClearOutput();
    void SetBaud(int nBaud) { mnBaud = nBaud; }
    void SetBreak(bool fOn);
    // CTS as a module with CTS timing drives it: off during the break and
    // after "AT+FUP\r", on again after a few looks at the line.
    bool GetCts();

    // --- set-up ---
    // 0 accepts "AT+FUP\r" at any baud.
    void SetFirmwareBaud(int nBaud) { mnFirmwareBaud = nBaud; }
    void SetPlatformId(uint32_t nId) { mnPlatformId = nId; }
    void SetVersion(uint8_t nMajor, uint8_t nMinor) { mnVersionMajor = nMajor; mnVersionMinor = nMinor; }
    void SetQueryText(const std::string& sText) { msQueryText = sText; }
    // CTS never moves when stuck: fStuck with the level it keeps.
    void SetCtsStuck(bool fStuck, bool fLevel) { mfCtsStuck = fStuck; mfCtsLevel = fLevel; }
    void SetCtsDelay(int nLooks) { mnCtsDelay = nLooks; }
    // Misbehave on frames of the letter (0: every frame), after nSkip of
    // them went well, for nTimes frames (-1: for ever).
    void SetFault(SimFault eFault, uint8_t nLetter = 0, uint8_t nCode = 0, int nSkip = 0, int nTimes = -1,
                  std::vector<uint8_t> aRaw = {});
    void StartLoader();   // as if "AT+FUP\r" had arrived

    // --- what happened ---
    bool InLoader() const { return mfInLoader; }
    int FupCount() const { return (int)maFupBauds.size(); }
    const std::vector<int>& FupBauds() const { return maFupBauds; }   // baud of each "AT+FUP\r"
    const std::vector<SimFrame>& Frames() const { return maFrames; }
    void ClearFrames() { maFrames.clear(); }
    std::vector<uint8_t>& Flash() { return maFlash; }
    uint32_t FlashBase() const { return mnFlashBase; }
    uint32_t SectorSize() const { return mnSectorSize; }
    uint64_t BytesIn() const { return mnBytesIn; }
    uint64_t BytesOut() const { return mnBytesOut; }

private:
    void FirmwareByte(uint8_t nByte);
    void LoaderByte(uint8_t nByte);
    size_t FrameLength() const;    // 0 while not yet known
    void Dispatch();
    bool Faulted(uint8_t nLetter);
    void Reply(const uint8_t* pData, size_t nLen);
    void Reply1(uint8_t nByte) { Reply(&nByte, 1); }
    void ReplyFail(uint8_t nCode);
    bool MapRange(uint32_t nAddress, uint32_t nLen, size_t& nIndex) const;

    // flash
    uint32_t mnFlashBase;
    uint32_t mnSectorSize;
    std::vector<uint8_t> maFlash;

    // identity
    uint32_t mnPlatformId;
    uint8_t mnVersionMajor = 3;
    uint8_t mnVersionMinor = 7;
    std::string msQueryText = "FW 1.2";

    // line
    int mnBaud = LoaderBaud;
    int mnFirmwareBaud = 0;
    bool mfBreak = false;
    bool mfCtsStuck = false;
    bool mfCtsLevel = true;
    bool mfCts = true;
    int mnCtsDelay = 2;
    int mnCtsLooks = 0;
    std::vector<uint8_t> maOutput;
    size_t mnOutputRead = 0;
    uint64_t mnBytesIn = 0;
    uint64_t mnBytesOut = 0;

    // firmware: how much of "AT+FUP\r" has been seen
    size_t mnFupMatch = 0;
    std::vector<int> maFupBauds;

    // boot loader
    bool mfInLoader = false;
    std::vector<uint8_t> maFrame;
    bool mfWriteOpen = false;
    uint32_t mnWritePointer = 0;
    uint8_t mnWriteLength = 0;
    std::vector<SimFrame> maFrames;

    // misbehaviour
    SimFault meFault = SimFault::None;
    uint8_t mnFaultLetter = 0;
    uint8_t mnFaultCode = 0;
    int mnFaultSkip = 0;
    int mnFaultTimes = -1;
    std::vector<uint8_t> maFaultRaw;
};

#endif
