#ifndef STRPRIVATE_H
#define STRPRIVATE_H

#include <cstddef>

#include "devreport.h"
#include "strpublic.h"

// Reports a broken condition under the text that names it for the reader.
#define STR_ASSERT_TEXT(cond, text)                                      \
    do {                                                                 \
        if (!(cond)) {                                                   \
            DevReport(DEVREPORT_FMT_ASSERT, text, __FILE__, __LINE__, 1); \
        }                                                                \
    } while (0)

// The text bytes follow the capacity word of a data block.
inline UI8 *StrPrvText(SStrDATA *pData)
{
    return reinterpret_cast<UI8 *>(pData) + sizeof(SStrDATA);
}

inline const UI8 *StrPrvText(const SStrDATA *pData)
{
    return reinterpret_cast<const UI8 *>(pData) + sizeof(SStrDATA);
}

// True when the bytes lie inside the string's own block, which a growth
// would free under them.
bool StrPrvIsOwnBytes(const SStrSTRING *pString, const UI8 *pBuf);

#endif
