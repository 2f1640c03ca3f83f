/*
 * Expands defined names in the manager's current line. Each pass tokenizes msLine and writes the
 * tokens into one of two expansion buffers, each known name swapped for its value, then points
 * msLine at that buffer; passes repeat until one replaces nothing. Lookup searches the DEFINE,
 * SUPERDEF and MACRO lists in turn.
 */
#include <cstring>

#include "pprprivate.h"

#include "devreport.h"
#include "resultcodes.h"
#include "tknpublic.h"

// Value of the first definition whose name is the whole token, letter case
// counting: DEFINE list, then SUPERDEF, then MACRO, each in definition order.
static const char *PprPrvFindValue(SPprMANAGER *pManager, const SRbfRINGBUF *pToken)
{
    // The first list holding the name wins, so a DEFINE hides a SUPERDEF or MACRO of the same
    // name.
    SPprDEFINE *apLists[3] = {pManager->mpDefines, pManager->mpSuperDefs, pManager->mpMacros};
    for (SPprDEFINE *pList : apLists) {
        for (SPprDEFINE *pNode = pList; pNode != nullptr; pNode = pNode->mpNext) {
            if (RbfPubIsEqualCStr(pToken, pNode->mpDefName)) {
                return pNode->mpDefValue;
            }
        }
    }
    return nullptr;
}

// One pass from pLine into pBuf. *pfReplaced tells whether a name was found.
static UI16 PprPrvExpandPass(SPprMANAGER *pManager, const SRbfRINGBUF *pLine, UI8 *pBuf, UI16 *pnWritten,
                             bool *pfReplaced)
{
    const UI16 nRoom = pManager->mnBufSize;
    UI16 nWritten = 0;
    STknLINEEXTRACT sExtract;
    TknPubInitExtract(&sExtract, pLine);
    *pfReplaced = false;
    pBuf[0] = '\0';
    for (;;) {
        UI16 nResult = TknPubGetNextToken(&sExtract);
        if (nResult != SUCCESS) {
            return nResult;
        }
        // A zero-length token marks the end of the line.
        if (sExtract.mnTokenLen == 0) {
            break;
        }
        if (nWritten >= nRoom) {
            return PPR_EXPANSION_OVERRUN;
        }
        // Any run of blanks becomes one space.
        if (sExtract.mnSkipped > 0) {
            pBuf[nWritten++] = ' ';
        }
        const char *pValue = PprPrvFindValue(pManager, &sExtract.msToken);
        if (pValue != nullptr) {
            *pfReplaced = true;
            size_t nLen = strlen(pValue);
            if (nLen > (size_t)(nRoom - nWritten)) {
                return PPR_EXPANSION_OVERRUN;
            }
            memcpy(pBuf + nWritten, pValue, nLen);
            nWritten = (UI16)(nWritten + nLen);
        } else {
            if (sExtract.mnTokenLen > nRoom - nWritten) {
                return PPR_EXPANSION_OVERRUN;
            }
            // A token can straddle the seam of the two-segment view, so both segments are copied
            // in order.
            for (int s = 0; s < 2; s++) {
                const SRbfSEGMENT *pSeg = &sExtract.msToken.mBuffer[s];
                if (pSeg->mnLen > 0) {
                    memcpy(pBuf + nWritten, pSeg->u.mpuData, pSeg->mnLen);
                    nWritten = (UI16)(nWritten + pSeg->mnLen);
                }
            }
        }
        // The buffer stays NUL-terminated after every token; with nWritten at most mnBufSize, that
        // NUL lands in the spare bytes of the PPR_BUF_ALLOC block.
        pBuf[nWritten] = '\0';
    }
    *pnWritten = nWritten;
    return SUCCESS;
}

UI16 PprPrvExpandLine(SPprMANAGER *pManager)
{
    DEVASSERT(pManager->mnMagic == (0x12345678));
    if (RbfPubGetDataLen(&pManager->msLine) == 0 ||
        (pManager->mpDefines == nullptr && pManager->mpSuperDefs == nullptr && pManager->mpMacros == nullptr)) {
        return SUCCESS;
    }
    // Overlong input is refused before any pass, since one pass writes at most mnBufSize bytes.
    if (RbfPubGetDataLen(&pManager->msLine) > pManager->mnBufSize) {
        return PPR_LINE_TOO_BIG;
    }
    // Passes alternate between the two buffers. A line that keeps changing
    // for PPR_MAX_PASSES passes refers to itself and would never settle.
    for (UI16 nPass = 0; nPass < PPR_MAX_PASSES; nPass++) {
        // Each pass writes into the buffer the previous pass did not use, because it reads msLine,
        // which after the first pass points into the other buffer.
        UI8 *pBuf = pManager->mpExpandBuf[nPass & 1];
        UI16 nWritten = 0;
        bool fReplaced = false;
        UI16 nResult = PprPrvExpandPass(pManager, &pManager->msLine, pBuf, &nWritten, &fReplaced);
        if (nResult != SUCCESS) {
            return nResult;
        }
        if (!fReplaced) {
            return SUCCESS;
        }
        pManager->msLine.mBuffer[0].u.mpuData = pBuf;
        pManager->msLine.mBuffer[0].mnLen = nWritten;
        pManager->msLine.mBuffer[1].u.mpuData = nullptr;
        pManager->msLine.mBuffer[1].mnLen = 0;
        // A line that expands to nothing ends the loop at once.
        if (nWritten == 0) {
            return SUCCESS;
        }
    }
    return PPR_EXPANSION_OVERRUN;
}
