#include "msccrc16.h"

#include <array>
#include <cstddef>

#include "mscutils.h"

namespace {

// One byte into the crc in eight steps, lowest bit first.
constexpr UI16 Crc16Bits(UI16 crc, UI8 b)
{
    for (int i = 0; i < 8; ++i) {
        if (((crc ^ b) & 1) != 0) {
            crc = (UI16)((crc >> 1) ^ 0x8408);
        } else {
            crc = (UI16)(crc >> 1);
        }
        b = (UI8)(b >> 1);
    }
    return crc;
}

// The eight steps of every byte value from a crc of 0, worked out when
// compiling: a byte then costs one look-up instead of eight steps.
constexpr std::array<UI16, 256> MakeCrc16Table()
{
    std::array<UI16, 256> a{};
    for (int i = 0; i < 256; ++i) {
        a[(std::size_t)i] = Crc16Bits(0, (UI8)i);
    }
    return a;
}
constexpr std::array<UI16, 256> kCrc16Table = MakeCrc16Table();

inline UI16 Crc16Byte(UI16 crc, UI8 b)
{
    return (UI16)((crc >> 8) ^ kCrc16Table[(crc ^ b) & 0xFF]);
}

} // namespace

UI16 MscPubCrc16Update(UI16 crc, const UI8 *pData, UI16 count)
{
    if (pData == nullptr) {
        return crc;
    }
    for (UI16 i = 0; i < count; ++i) {
        crc = Crc16Byte(crc, MscPubAsciiUpper(pData[i]));
    }
    return crc;
}

UI16 MscPubCrc16Finish(UI16 crc)
{
    crc = (UI16)~crc;
    return (UI16)((crc << 8) | (crc >> 8));
}

UI16 MscPubCrc16(UI16 seed, const UI8 *pData, UI16 count)
{
    UI16 crc = seed;
    if (pData != nullptr) {
        for (UI16 i = 0; i < count; ++i) {
            crc = Crc16Byte(crc, pData[i]);
        }
    }
    return MscPubCrc16Finish(crc);
}
