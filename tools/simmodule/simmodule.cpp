/*
 * Simulates a module on the far end of a serial line: bytes fed to Receive go either to the
 * firmware path, which only watches for the loader request, or to the loader path, which gathers
 * them into frames and hands each complete one to Dispatch. FrameLength works out from the command
 * letter how many bytes a frame needs. Dispatch logs the frame, may replace the answer with the
 * configured fault, then acts on the flash image and appends the answer to the output queue that
 * TakeOutput drains. SetBreak and StartLoader both drop any partial frame and partial request
 * match and restart the CTS look count that GetCts uses.
 */
#include "simmodule.h"

#include <algorithm>
#include <cstring>

namespace {

const char kFup[] = "AT+FUP\r";
const size_t kFupLen = sizeof(kFup) - 1;

// Assembles a little-endian 32-bit value, e.g. bytes 78 56 34 12 give 0x12345678.
uint32_t GetU32(const uint8_t* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

} // namespace

// Flash is sector size times sector count bytes, all 0xFF as after an erase; the product is formed
// in size_t rather than in 32 bits.
SimModule::SimModule(uint32_t nFlashBase, uint32_t nSectorSize, uint32_t nSectorCount, uint32_t nPlatformId)
    : mnFlashBase(nFlashBase), mnSectorSize(nSectorSize),
      maFlash((size_t)nSectorSize * nSectorCount, 0xFF), mnPlatformId(nPlatformId)
{
}

void SimModule::Receive(const uint8_t* pData, size_t nLen)
{
    // Counted before the break check, so bytes swallowed by a held break still add to BytesIn.
    mnBytesIn += nLen;
    for (size_t i = 0; i < nLen; i++)
    {
        if (mfBreak)
            continue;   // nothing gets through a held break
        // The mode is read per byte, so once a request completes mid-buffer the remaining bytes of
        // that same buffer go to the loader.
        if (mfInLoader)
            LoaderByte(pData[i]);
        else
            FirmwareByte(pData[i]);
    }
}

size_t SimModule::TakeOutput(uint8_t* pDest, size_t nMax)
{
    size_t n = std::min(nMax, PendingOutput());
    if (n)
        memcpy(pDest, maOutput.data() + mnOutputRead, n);
    // The read position advances instead of erasing from the front; once everything is taken the
    // queue is emptied so it cannot grow without bound.
    mnOutputRead += n;
    if (mnOutputRead == maOutput.size())
    {
        maOutput.clear();
        mnOutputRead = 0;
    }
    return n;
}

void SimModule::ClearOutput()
{
    maOutput.clear();
    mnOutputRead = 0;
}

void SimModule::SetBreak(bool fOn)
{
    // Either edge of the break drops a partial frame and request match, but only the start forces
    // CTS off; zeroing the look count makes GetCts wait again after the break ends.
    mfBreak = fOn;
    maFrame.clear();
    mnFupMatch = 0;
    if (fOn)
        mfCts = false;
    mnCtsLooks = 0;
}

bool SimModule::GetCts()
{
    if (mfCtsStuck)
        return mfCtsLevel;
    // With the default delay of 2, the first two looks after CTS drops return false and the third
    // raises it; no looks are counted while the break is held.
    if (!mfCts && !mfBreak && ++mnCtsLooks > mnCtsDelay)
        mfCts = true;
    return mfCts;
}

void SimModule::SetFault(SimFault eFault, uint8_t nLetter, uint8_t nCode, int nSkip, int nTimes,
                         std::vector<uint8_t> aRaw)
{
    // Replaces any earlier fault, and the skip and times counters restart from the given values.
    meFault = eFault;
    mnFaultLetter = nLetter;
    mnFaultCode = nCode;
    mnFaultSkip = nSkip;
    mnFaultTimes = nTimes;
    maFaultRaw = std::move(aRaw);
}

void SimModule::StartLoader()
{
    mfInLoader = true;
    maFrame.clear();
    mfWriteOpen = false;
    mnFupMatch = 0;
    mfCts = false;
    mnCtsLooks = 0;
}

// The firmware only listens for the loader request.
void SimModule::FirmwareByte(uint8_t nByte)
{
    // A mismatching byte that is itself 'A' restarts the match at 1, so "AAT+FUP\r" is still
    // recognised.
    if (nByte == (uint8_t)kFup[mnFupMatch])
        mnFupMatch++;
    else
        mnFupMatch = (nByte == (uint8_t)kFup[0]) ? 1 : 0;
    if (mnFupMatch < kFupLen)
        return;
    mnFupMatch = 0;
    // The match is reset first, so a request arriving at the wrong baud is lost entirely rather
    // than left half-matched.
    if (mnFirmwareBaud != 0 && mnBaud != mnFirmwareBaud)
        return;   // garbled at the wrong speed
    maFupBauds.push_back(mnBaud);
    StartLoader();
}

void SimModule::LoaderByte(uint8_t nByte)
{
    // The loader request restarts the loader too: no command letter is 'A',
    // so it can only begin between frames.
    if (maFrame.empty() && (mnFupMatch > 0 || nByte == (uint8_t)kFup[0]))
    {
        // Inside the loader the request is matched only between frames. A byte that breaks a
        // partial match falls through and becomes the first byte of a frame, and the bytes already
        // matched are gone.
        if (nByte == (uint8_t)kFup[mnFupMatch])
        {
            if (++mnFupMatch == kFupLen)
            {
                // Unlike the firmware path, the loader accepts the request at any baud.
                maFupBauds.push_back(mnBaud);
                StartLoader();
            }
            return;
        }
        mnFupMatch = 0;
    }
    // Frame bytes are taken only at LoaderBaud; at any other speed they are dropped without a
    // reply.
    if (mnBaud != LoaderBaud)
        return;
    maFrame.push_back(nByte);
    // FrameLength returns 0 while a 'q' frame has not yet shown its count byte, so the frame keeps
    // growing until it can be sized.
    size_t nNeed = FrameLength();
    if (nNeed != 0 && maFrame.size() >= nNeed)
        Dispatch();
}

size_t SimModule::FrameLength() const
{
    // With a write open, a 'd' frame is the letter, mnWriteLength data bytes and a sum, e.g. 16
    // gives 18; with no write open it is one byte, so Dispatch can reject it. A 'q' frame with
    // count 3 needs 6 + 12 = 18 bytes.
    switch (maFrame[0])
    {
    case 'p': case 'e': return 5;
    case 'w': case 'r': return 6;
    case 'v': return 13;
    case 'd': return mfWriteOpen ? (size_t)mnWriteLength + 2 : 1;
    case 'q': return maFrame.size() < 6 ? 0 : 6 + 4 * (size_t)maFrame[5];
    default: return 1;   // sync, ACK and anything unknown
    }
}

bool SimModule::Faulted(uint8_t nLetter)
{
    // A fault fires only when one is set, not used up, and matches the letter (0 matches any).
    // Matching frames are skipped first, and a negative count never runs down; e.g. skip 1, times
    // 2 on 'w' passes one 'w', faults the next two, then passes the rest.
    if (meFault == SimFault::None || mnFaultTimes == 0)
        return false;
    if (mnFaultLetter != 0 && mnFaultLetter != nLetter)
        return false;
    if (mnFaultSkip > 0)
    {
        mnFaultSkip--;
        return false;
    }
    if (mnFaultTimes > 0)
        mnFaultTimes--;
    return true;
}

void SimModule::Reply(const uint8_t* pData, size_t nLen)
{
    maOutput.insert(maOutput.end(), pData, pData + nLen);
    mnBytesOut += nLen;
}

void SimModule::ReplyFail(uint8_t nCode)
{
    uint8_t a[2] = { 'f', nCode };
    Reply(a, 2);
}

bool SimModule::MapRange(uint32_t nAddress, uint32_t nLen, size_t& nIndex) const
{
    // The offset is taken in 64 bits so adding nLen cannot wrap. E.g. with base 0x08000000 and
    // 0x10000 bytes of flash, address 0x0800FFF0 with length 0x20 ends at 0x10010 and is refused.
    if (nAddress < mnFlashBase)
        return false;
    uint64_t nOffset = (uint64_t)nAddress - mnFlashBase;
    if (nOffset + nLen > maFlash.size())
        return false;
    nIndex = (size_t)nOffset;
    return true;
}

void SimModule::Dispatch()
{
    SimFrame frame;
    // The swap leaves the frame buffer empty for the next frame. The frame is logged before any
    // fault, so Frames() also shows frames that got no answer; f refers to the logged copy.
    frame.Bytes.swap(maFrame);
    maFrames.push_back(frame);
    const std::vector<uint8_t>& f = maFrames.back().Bytes;
    uint8_t nLetter = f[0];

    bool fBadSum = false;
    if (Faulted(nLetter))
    {
        switch (meFault)
        {
        case SimFault::Silent: return;
        case SimFault::Fail: ReplyFail(mnFaultCode); return;
        case SimFault::Nack: Reply1('n'); return;
        case SimFault::Raw: Reply(maFaultRaw.data(), maFaultRaw.size()); return;
        // BadReadSum changes only 'r' replies; other letters are handled normally, though the
        // fault count was still spent.
        case SimFault::BadReadSum: fBadSum = true; break;
        case SimFault::None: break;
        }
    }

    size_t nIndex = 0;
    switch (nLetter)
    {
    // The answer to the sync byte carries the two version bytes between two fixed texts, 14 bytes
    // in all.
    case 0x80:
    {
        uint8_t a[14] = { 'b', 'S', 'I', 'M', 'O', 'D', mnVersionMajor, mnVersionMinor,
                          'L', 'O', 'A', 'D', 'E', 'R' };
        Reply(a, sizeof a);
        return;
    }
    case 'a':
        Reply1('a');
        return;
    case 'p':
        if (GetU32(&f[1]) == mnPlatformId)
            Reply1('a');
        else
            ReplyFail(5);
        return;
    case 'e':
    {
        uint32_t nAddress = GetU32(&f[1]);
        // The whole sector must map into flash, and the address must sit on a sector boundary
        // counted from the flash base.
        if (!MapRange(nAddress, mnSectorSize, nIndex) || nIndex % mnSectorSize != 0)
        {
            ReplyFail(3);
            return;
        }
        std::fill(maFlash.begin() + nIndex, maFlash.begin() + nIndex + mnSectorSize, 0xFF);
        Reply1('a');
        return;
    }
    case 'w':
        mnWritePointer = GetU32(&f[1]);
        mnWriteLength = f[5];
        // The length must be nonzero and even, and the pointer even; a rejected header also closes
        // any write that was open.
        if (mnWriteLength == 0 || (mnWriteLength & 1) || (mnWritePointer & 1)
            || !MapRange(mnWritePointer, mnWriteLength, nIndex))
        {
            mfWriteOpen = false;
            ReplyFail(1);
            return;
        }
        mfWriteOpen = true;
        Reply1('a');
        return;
    case 'd':
    {
        if (!mfWriteOpen)
        {
            ReplyFail(4);
            return;
        }
        uint8_t nSum = 0;
        // The sum is the data bytes added modulo 256.
        for (size_t i = 0; i < mnWriteLength; i++)
            nSum = (uint8_t)(nSum + f[1 + i]);
        // A bad sum answers 'n' and leaves the write open at the same pointer, so the block can be
        // sent again.
        if (nSum != f[1 + mnWriteLength])
        {
            Reply1('n');
            return;
        }
        // Checked again because the pointer has moved on since the header, so a later block can
        // run past the end of flash.
        if (!MapRange(mnWritePointer, mnWriteLength, nIndex))
        {
            mfWriteOpen = false;
            ReplyFail(1);
            return;
        }
        // Programming only clears bits, as real flash does.
        for (size_t i = 0; i < mnWriteLength; i++)
            maFlash[nIndex + i] &= f[1 + i];
        // The pointer advances, so successive 'd' frames fill consecutive addresses without a new
        // 'w'.
        mnWritePointer += mnWriteLength;
        Reply1('a');
        return;
    }
    case 'r':
    {
        // A read leaves the write pointer where it was.
        uint32_t nAddress = GetU32(&f[1]);
        uint8_t nCount = f[5];
        if (!MapRange(nAddress, nCount, nIndex))
        {
            ReplyFail(2);
            return;
        }
        std::vector<uint8_t> a;
        a.reserve(nCount + 2);
        a.push_back('d');
        uint8_t nSum = 0;
        for (size_t i = 0; i < nCount; i++)
        {
            a.push_back(maFlash[nIndex + i]);
            nSum = (uint8_t)(nSum + maFlash[nIndex + i]);
        }
        // The sum byte covers the data bytes; BadReadSum adds one to it.
        a.push_back((uint8_t)(nSum + (fBadSum ? 1 : 0)));
        Reply(a.data(), a.size());
        return;
    }
    case 'v':
    {
        uint32_t nAddress = GetU32(&f[1]);
        uint32_t nLen = GetU32(&f[5]);
        uint32_t nSum = GetU32(&f[9]);
        if (!MapRange(nAddress, nLen, nIndex))
        {
            ReplyFail(2);
            return;
        }
        uint32_t nOwn = 0;
        // Verify adds the bytes into 32 bits, wrapping modulo 2^32, and compares the total with
        // the sum given in the frame.
        for (size_t i = 0; i < nLen; i++)
            nOwn += maFlash[nIndex + i];
        Reply1(nOwn == nSum ? 'a' : 'n');
        return;
    }
    case 'q':
    {
        std::vector<uint8_t> a;
        // The text is cut to 255 bytes because its length goes out in a single byte.
        size_t nLen = std::min<size_t>(msQueryText.size(), 255);
        a.push_back('q');
        a.push_back((uint8_t)nLen);
        a.insert(a.end(), msQueryText.begin(), msQueryText.begin() + nLen);
        Reply(a.data(), a.size());
        return;
    }
    default:
        // Letters not handled above answer failure code 4, the same code as a 'd' with no write
        // open.
        ReplyFail(4);
        return;
    }
}
