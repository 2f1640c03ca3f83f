#ifndef ZUFBUILDER_H
#define ZUFBUILDER_H

// Shared by the reader, dry-run and end-to-end tests: builds the bytes of a
// ".zuf" upgrade file record by record (type, reserved byte, 32-bit
// little-endian length, payload), and a read callback over them.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

class ZufBuilder
{
public:
    typedef std::vector<uint8_t> Bytes;

    static void PutU32(Bytes &rOut, uint32_t n)
    {
        for (int i = 0; i < 4; i++)
            rOut.push_back((uint8_t)(n >> (8 * i)));
    }

    // Any record, with its length taken from the payload.
    ZufBuilder &Record(uint8_t nType, const Bytes &rPayload, uint8_t nReserved = 0)
    {
        return RecordWithLength(nType, (uint32_t)rPayload.size(), rPayload, nReserved);
    }
    // A record whose header states nLength whatever follows.
    ZufBuilder &RecordWithLength(uint8_t nType, uint32_t nLength, const Bytes &rPayload, uint8_t nReserved = 0)
    {
        maBytes.push_back(nType);
        maBytes.push_back(nReserved);
        PutU32(maBytes, nLength);
        maBytes.insert(maBytes.end(), rPayload.begin(), rPayload.end());
        return *this;
    }
    ZufBuilder &Raw(const Bytes &rBytes)
    {
        maBytes.insert(maBytes.end(), rBytes.begin(), rBytes.end());
        return *this;
    }

    ZufBuilder &Platform(uint32_t nId)
    {
        Bytes p;
        PutU32(p, nId);
        return Record('T', p);
    }
    ZufBuilder &Bank(uint8_t nBank, uint32_t nBase, uint8_t nSubBanks, uint32_t nSubBankSize, uint8_t nFlag = 0)
    {
        Bytes p{nBank};
        PutU32(p, nBase);
        p.push_back(nSubBanks);
        PutU32(p, nSubBankSize);
        p.push_back(nFlag);
        return Record('G', p);
    }
    ZufBuilder &SetBank(uint8_t nBank, uint8_t nSubBank) { return Record('S', Bytes{nBank, nSubBank}); }
    ZufBuilder &Unregister(uint8_t nBank) { return Record('U', Bytes{nBank}); }
    ZufBuilder &Erase(uint32_t nOffset, uint32_t nLength)
    {
        Bytes p;
        PutU32(p, nOffset);
        PutU32(p, nLength);
        return Record('E', p);
    }
    // Runs of { count, size }.
    ZufBuilder &SectorMap(const std::vector<std::pair<uint32_t, uint32_t>> &rRuns)
    {
        Bytes p;
        for (const auto &r : rRuns)
        {
            PutU32(p, r.first);
            PutU32(p, r.second);
        }
        return Record('M', p);
    }
    ZufBuilder &Query(uint32_t nId, uint32_t nValue0, uint32_t nValue1)
    {
        Bytes p;
        PutU32(p, nId);
        PutU32(p, nValue0);
        PutU32(p, nValue1);
        return Record('Q', p);
    }
    ZufBuilder &Write(uint32_t nOffset, const Bytes &rData, uint32_t nParam = 0)
    {
        Bytes p;
        PutU32(p, nOffset);
        PutU32(p, nParam);
        p.insert(p.end(), rData.begin(), rData.end());
        return Record('W', p);
    }

    const Bytes &Data() const { return maBytes; }

    bool WriteFile(const std::string &rPath) const
    {
        FILE *pFile = fopen(rPath.c_str(), "wb");
        if (!pFile)
            return false;
        bool fOk = maBytes.empty() || fwrite(maBytes.data(), 1, maBytes.size(), pFile) == maBytes.size();
        return fclose(pFile) == 0 && fOk;
    }

    // A small whole upgrade: bank 0 over the flash, a map, an erase of two
    // sectors and one write at 0x10.
    static ZufBuilder Small(uint32_t nPlatformId, const Bytes &data)
    {
        ZufBuilder z;
        z.Platform(nPlatformId).Bank(0, 0x80000, 1, 0x20000).SectorMap({ { 32, 0x1000 } }).Erase(0, 0x2000).Write(0x10, data);
        return z;
    }

    // Data bytes 0, 1, 2 ... (mod 251, so that pieces are told apart).
    static Bytes Pattern(size_t nLength, uint8_t nSeed = 0)
    {
        Bytes d(nLength);
        for (size_t i = 0; i < nLength; i++)
            d[i] = (uint8_t)((i + nSeed) % 251);
        return d;
    }

private:
    Bytes maBytes;
};

// A read callback over bytes in memory, for FrmProcessStream: at most
// mnChunk bytes per call, and a read error (status mnErrorCode) once
// mnErrorAt bytes have been delivered.
struct ZufMemoryReader
{
    const std::vector<uint8_t> *mpData = nullptr;
    uint8_t *mpBuffer = nullptr;
    uint32_t mnBufferSize = 0;
    size_t mnPos = 0;
    size_t mnChunk = SIZE_MAX;
    size_t mnErrorAt = SIZE_MAX;
    uint16_t mnErrorCode = 0x0200;

    static uint16_t Read(void *pUser, uint32_t nKept, uint32_t *pnGot)
    {
        ZufMemoryReader &r = *static_cast<ZufMemoryReader *>(pUser);
        *pnGot = 0;
        if (r.mnPos >= r.mnErrorAt)
            return r.mnErrorCode;
        size_t n = r.mnBufferSize - nKept;
        n = std::min(n, r.mpData->size() - r.mnPos);
        n = std::min(n, r.mnChunk);
        n = std::min(n, r.mnErrorAt - r.mnPos);
        if (n == 0)
            return 0x020A; // end of file
        memcpy(r.mpBuffer + nKept, r.mpData->data() + r.mnPos, n);
        r.mnPos += n;
        *pnGot = (uint32_t)n;
        return 0;
    }
};

#endif
