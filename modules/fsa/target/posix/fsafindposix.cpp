// Listing the current folder for FsaPubFindFile.
#include <cstring>

#include <dirent.h>

#include "fsaposix.h"
#include "mscutils.h"
#include "resultcodes.h"

// Whether pText holds pPattern, letters a-z compared without case.
static bool FsaPrvContainsNoCase(const char *pText, const char *pPattern)
{
    // A plain scan tries each start in pText. For "Main.C" and the pattern "in.c" the match starts
    // at the third character. An empty pattern matches any text, the empty text too.
    size_t nPat = std::strlen(pPattern);
    for (const char *p = pText; *p != '\0'; p++) {
        size_t i = 0;
        while (i < nPat && p[i] != '\0' && MscPubAsciiUpper((UI8)p[i]) == MscPubAsciiUpper((UI8)pPattern[i])) {
            i++;
        }
        if (i == nPat) {
            return true;
        }
    }
    return nPat == 0;
}

bool FsaPubFindFile(I32 mediaType, UI16 nIndex, const SRbfRINGBUF *pPattern, char *pOutBuf, UI16 *pnLen)
{
    (void)mediaType;
    // *pnLen is both the room in pOutBuf and, on success, the count copied, so the room is read
    // before anything else.
    UI16 nRoom = *pnLen;
    if (nIndex == 0) {
        return false;
    }
    char baPattern[FSA_HOST_NAME_SIZE];
    bool fPattern = false;
    // An absent or empty pattern lets every entry that readdir returns count, in the host's order.
    if (pPattern != nullptr && RbfPubGetDataLen(pPattern) > 0) {
        if (FsaPrvNameToHost(pPattern, baPattern, sizeof baPattern) != SUCCESS) {
            return false;
        }
        fPattern = true;
    }
    DIR *pDir = opendir(".");
    if (pDir == nullptr) {
        return false;
    }
    bool fFound = false;
    UI16 nSeen = 0;
    for (struct dirent *pEntry = readdir(pDir); pEntry != nullptr; pEntry = readdir(pDir)) {
        if (fPattern && !FsaPrvContainsNoCase(pEntry->d_name, baPattern)) {
            continue;
        }
        // nIndex counts from 1 among matching entries only.
        if (++nSeen == nIndex) {
            size_t nNameLen = std::strlen(pEntry->d_name);
            UI16 nCopy = (UI16)(nNameLen < nRoom ? nNameLen : nRoom);
            // With no room or an empty name nothing goes into pOutBuf, not even a NUL, yet *pnLen
            // becomes 0 and the call returns true.
            if (nCopy > 0) {
                std::memcpy(pOutBuf, pEntry->d_name, nCopy);
                pOutBuf[nCopy] = '\0';
            }
            *pnLen = nCopy;
            fFound = true;
            break;
        }
    }
    closedir(pDir);
    return fFound;
}
