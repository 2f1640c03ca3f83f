/*
 * Owns the preprocessor manager and its three definition lists, and runs input lines one at a time
 * through directive handling and name expansion. PprPubOpen allocates the manager and two
 * expansion buffers; PprPubProcessLine looks for a lone '#' token and a directive word, hands
 * define, undefine and include words to helpers that update the lists or call the include hook,
 * and sends other lines and #CMPIF lines to PprPrvExpandLine. Definitions are stored as
 * NUL-terminated heap copies so they outlive the line they came from. PprPubClose frees lists,
 * buffers and manager.
 */
#include <cstring>

#include "pprprivate.h"

#include "devreport.h"
#include "resultcodes.h"
#include "tknpublic.h"
#include "zugpublic.h"

SPprDEFINE **PprPrvListHead(SPprMANAGER *pManager, UI16 nDefType)
{
    switch (nDefType) {
    case PPR_DEFTYPE_DEFINE: return &pManager->mpDefines;
    case PPR_DEFTYPE_SUPERDEF: return &pManager->mpSuperDefs;
    case PPR_DEFTYPE_MACRO: return &pManager->mpMacros;
    default: break;
    }
    // An unknown type reaches DEVFAIL and gets nullptr back.
    DEVFAIL("Unexpected define type");
    return nullptr;
}

static void PprPrvFreeList(SPprDEFINE **ppHead)
{
    // The head is advanced before the node is freed, so the list stays well formed at every step.
    while (*ppHead != nullptr) {
        SPprDEFINE *pNode = *ppHead;
        *ppHead = pNode->mpNext;
        ZugPubFree(&pNode->mpDefName);
        ZugPubFree(&pNode->mpDefValue);
        ZugPubFree(&pNode);
    }
}

// Flattens both segments of a view into one heap string of length plus one byte for the NUL;
// nullptr when allocation fails.
static char *PprPrvCopyView(const SRbfRINGBUF *pView)
{
    UI16 nLen = RbfPubGetDataLen(pView);
    char *pCopy = (char *)ZugPubMalloc((UI32)nLen + 1);
    if (pCopy == nullptr) {
        return nullptr;
    }
    UI16 n = 0;
    for (int s = 0; s < 2; s++) {
        if (pView->mBuffer[s].mnLen > 0) {
            memcpy(pCopy + n, pView->mBuffer[s].u.mpuData, pView->mBuffer[s].mnLen);
            n = (UI16)(n + pView->mBuffer[s].mnLen);
        }
    }
    pCopy[n] = '\0';
    return pCopy;
}

SPprMANAGER *PprPubOpen(UI16 nCommands)
{
    DEVASSERT(nCommands>0);
    DEVASSERT(nCommands<=0xF);
    SPprMANAGER *pManager = (SPprMANAGER *)ZugPubMalloc(sizeof(SPprMANAGER));
    if (pManager == nullptr) {
        return nullptr;
    }
    // Zeroing leaves all three lists empty and the include hook null.
    memset(pManager, 0, sizeof(*pManager));
    for (int i = 0; i < 2; i++) {
        pManager->mpExpandBuf[i] = (UI8 *)ZugPubMalloc(PPR_BUF_ALLOC);
        if (pManager->mpExpandBuf[i] == nullptr) {
            // When the second block fails, the first is freed before the manager.
            ZugPubFree(&pManager->mpExpandBuf[0]);
            ZugPubFree(&pManager);
            return nullptr;
        }
    }
    pManager->mnMagic = PPR_MAGIC;
    pManager->mnBufSize = PPR_BUF_SIZE;
    pManager->mnCommands = nCommands;
    return pManager;
}

void PprPubClose(SPprMANAGER **ppManager)
{
    if (ppManager == nullptr || *ppManager == nullptr) {
        return;
    }
    SPprMANAGER *pManager = *ppManager;
    PprPubClearAll(pManager);
    ZugPubFree(&pManager->mpExpandBuf[0]);
    ZugPubFree(&pManager->mpExpandBuf[1]);
    // Zeroing the magic means the magic checks in the other functions no longer pass for this
    // block.
    pManager->mnMagic = 0;
    ZugPubFree(ppManager);
}

void PprPubSetIncludeHook(SPprMANAGER *pManager, FPprIncludeHook fHook)
{
    if (pManager != nullptr) {
        pManager->mfIncludeHook = fHook;
    }
}

UI16 PprPubAddDefine(SPprMANAGER *pManager, UI16 nDefType, const SRbfRINGBUF *pName, const SRbfRINGBUF *pValue)
{
    if (pManager == nullptr) {
        return PPR_NOT_OPEN;
    }
    DEVASSERT(pManager->mnMagic == (0x12345678));
    DEVASSERT(pName);
    if (RbfPubGetDataLen(pName) == 0) {
        return PPR_DEFNAME_EMPTY;
    }
    SPprDEFINE **ppHead = PprPrvListHead(pManager, nDefType);
    // Both copies are made before the search, so a duplicate costs allocations that are freed
    // again; a null pValue becomes an empty value through the cleared view.
    char *pNewName = PprPrvCopyView(pName);
    SRbfRINGBUF sEmpty;
    RbfPubClear(&sEmpty);
    char *pNewValue = PprPrvCopyView(pValue != nullptr ? pValue : &sEmpty);
    if (pNewName == nullptr || pNewValue == nullptr) {
        ZugPubFree(&pNewName);
        ZugPubFree(&pNewValue);
        return PPR_MALLOC_FAIL;
    }
    SPprDEFINE **ppTail = ppHead;
    for (SPprDEFINE *pNode = *ppHead; pNode != nullptr; pNode = pNode->mpNext) {
        // Names compare exactly, letter case counting. A repeated name with the same value is
        // accepted without change; a different value returns PPR_DEFINE_VALUE_DIFF and keeps the
        // first definition.
        if (strcmp(pNode->mpDefName, pNewName) == 0) {
            bool fSame = strcmp(pNode->mpDefValue, pNewValue) == 0;
            ZugPubFree(&pNewName);
            ZugPubFree(&pNewValue);
            return fSame ? SUCCESS : PPR_DEFINE_VALUE_DIFF;
        }
        // ppTail ends as the address of the last mpNext, or of the head for an empty list, so the
        // new node is appended and definition order is kept.
        ppTail = &pNode->mpNext;
    }
    SPprDEFINE *pNode = (SPprDEFINE *)ZugPubMalloc(sizeof(SPprDEFINE));
    if (pNode == nullptr) {
        ZugPubFree(&pNewName);
        ZugPubFree(&pNewValue);
        return PPR_MALLOC_FAIL;
    }
    pNode->mpNext = nullptr;
    pNode->mpDefName = pNewName;
    pNode->mpDefValue = pNewValue;
    *ppTail = pNode;
    return SUCCESS;
}

UI16 PprPubRemoveDefine(SPprMANAGER *pManager, UI16 nDefType, const SRbfRINGBUF *pName)
{
    if (pManager == nullptr) {
        return PPR_NOT_OPEN;
    }
    DEVASSERT(pManager->mnMagic == (0x12345678));
    DEVASSERT(pName);
    if (RbfPubGetDataLen(pName) == 0) {
        return PPR_DEFNAME_EMPTY;
    }
    char *pCopy = PprPrvCopyView(pName);
    if (pCopy == nullptr) {
        return PPR_MALLOC_FAIL;
    }
    SPprDEFINE **ppLink = PprPrvListHead(pManager, nDefType);
    // Walking by link address unlinks the head and inner nodes the same way; a name not in the
    // list still returns SUCCESS.
    while (*ppLink != nullptr) {
        SPprDEFINE *pNode = *ppLink;
        if (strcmp(pNode->mpDefName, pCopy) == 0) {
            *ppLink = pNode->mpNext;
            ZugPubFree(&pNode->mpDefName);
            ZugPubFree(&pNode->mpDefValue);
            ZugPubFree(&pNode);
            break;
        }
        ppLink = &pNode->mpNext;
    }
    ZugPubFree(&pCopy);
    return SUCCESS;
}

void PprPubClearAll(SPprMANAGER *pManager)
{
    if (pManager == nullptr) {
        return;
    }
    PprPrvFreeList(&pManager->mpDefines);
    PprPrvFreeList(&pManager->mpSuperDefs);
    PprPrvFreeList(&pManager->mpMacros);
}

UI16 PprPubClearDefines(SPprMANAGER *pManager)
{
    if (pManager == nullptr) {
        return PPR_NOT_OPEN;
    }
    // Only the DEFINE list is cleared; SUPERDEF and MACRO entries stay.
    PprPrvFreeList(&pManager->mpDefines);
    return SUCCESS;
}

SPprDEFINE *PprPubNextDefine(SPprMANAGER *pManager, SPprDEFINE *pNode)
{
    (void)pManager;
    // The manager is not used; nullptr ends the walk.
    return pNode != nullptr ? pNode->mpNext : nullptr;
}

// ---- directive lines ----

// A preprocessor name: a letter or '_', then letters, digits and '_'.
static bool PprPrvIsDefineName(const SRbfRINGBUF *pToken)
{
    // Example: "_A1" and "x" pass; "1A", "A-B" and the empty token fail.
    UI16 nLen = RbfPubGetDataLen(pToken);
    for (UI16 i = 0; i < nLen; i++) {
        UI8 ch = RbfPubGetByte(pToken, i);
        bool fLetter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_';
        bool fDigit = ch >= '0' && ch <= '9';
        if (!(fLetter || (i > 0 && fDigit))) {
            return false;
        }
    }
    return nLen > 0;
}

// Takes the name after a directive word.
static UI16 PprPrvTakeName(STknLINEEXTRACT *pExtract)
{
    // On success the name is left in pExtract->msToken.
    UI16 nResult = TknPubGetNextToken(pExtract);
    if (nResult != SUCCESS) {
        return nResult;
    }
    if (pExtract->mnTokenLen == 0) {
        return PPR_MISSING_NAME;
    }
    if (!PprPrvIsDefineName(&pExtract->msToken)) {
        return PPR_INVALID_DEFINE_NAME;
    }
    return SUCCESS;
}

// The value: from behind the name to the end of the last token before a
// comment or the line end (the whole rest when a token fails), trimmed of
// bytes below 33 at both ends.
static void PprPrvTakeValue(STknLINEEXTRACT *pExtract, SRbfRINGBUF *pValue)
{
    const SRbfRINGBUF *pLine = pExtract->mpLine;
    UI16 nTotal = RbfPubGetDataLen(pLine);
    // mnOffset is here the position just behind the name; nEnd moves to the offset after each
    // further token. Example: "#DEFINE MAX  10  " gives the value "10".
    UI16 nStart = pExtract->mnOffset;
    UI16 nEnd = nStart;
    for (;;) {
        if (TknPubGetNextToken(pExtract) != SUCCESS) {
            nEnd = nTotal;
            break;
        }
        if (pExtract->mnTokenLen == 0) {
            break;
        }
        nEnd = pExtract->mnOffset;
    }
    while (nStart < nEnd && RbfPubGetByte(pLine, nStart) < 33) {
        nStart++;
    }
    // Bytes below 33 are space, tab and the other control codes.
    while (nEnd > nStart && RbfPubGetByte(pLine, (UI16)(nEnd - 1)) < 33) {
        nEnd--;
    }
    STknSUBOFFSET sSub = {nStart, (UI16)(nEnd - nStart)};
    TknPubSubStringFromOffset(pLine, &sSub, pValue);
}

struct SPprDIRECTIVE
{
    // Bit of mnCommands that enables this group.
    UI16 mnCmdBit;
    // List the add and remove words act on.
    UI16 mnDefType;
    const char *mpAddWord;
    const char *mpRemoveWord;
};

// Tried in this order; INCLUDE comes last.
static const SPprDIRECTIVE gaPprDirectives[] = {
    {PPR_CMD_DEFINE, PPR_DEFTYPE_DEFINE, "DEFINE", "UNDEF"},
    {PPR_CMD_SUPERDEF, PPR_DEFTYPE_SUPERDEF, "SUPERDEF", "UNSUP"},
    {PPR_CMD_MACRO, PPR_DEFTYPE_MACRO, "MACRO", "UNMAC"},
};

// 0 when the word is not this group's or the group is off; else the
// directive's result (PPR_ABSORBED_COMMAND after one that worked).
static UI16 PprPrvDefineDirective(SPprMANAGER *pManager, const SPprDIRECTIVE *pDir, const SRbfRINGBUF *pWord,
                                  STknLINEEXTRACT *pExtract)
{
    // A disabled group ignores its own words, which then go on like unknown ones.
    if ((pManager->mnCommands & pDir->mnCmdBit) == 0) {
        return SUCCESS;
    }
    bool fAdd = RbfPubIsEqualCStrNoCase(pWord, pDir->mpAddWord);
    if (!fAdd && !RbfPubIsEqualCStrNoCase(pWord, pDir->mpRemoveWord)) {
        return SUCCESS;
    }
    UI16 nResult = PprPrvTakeName(pExtract);
    if (nResult != SUCCESS) {
        return nResult;
    }
    // The name view is saved because PprPrvTakeValue moves the extractor and overwrites msToken.
    SRbfRINGBUF sName = pExtract->msToken;
    if (fAdd) {
        SRbfRINGBUF sValue;
        PprPrvTakeValue(pExtract, &sValue);
        nResult = PprPubAddDefine(pManager, pDir->mnDefType, &sName, &sValue);
    } else {
        nResult = PprPubRemoveDefine(pManager, pDir->mnDefType, &sName);
    }
    return nResult == SUCCESS ? PPR_ABSORBED_COMMAND : nResult;
}

static UI16 PprPrvIncludeDirective(SPprMANAGER *pManager, const SRbfRINGBUF *pWord, STknLINEEXTRACT *pExtract)
{
    if ((pManager->mnCommands & PPR_CMD_INCLUDE) == 0 || !RbfPubIsEqualCStrNoCase(pWord, "INCLUDE")) {
        return SUCCESS;
    }
    UI16 nResult = TknPubGetNextToken(pExtract);
    if (nResult != SUCCESS) {
        return nResult;
    }
    if (pManager->mfIncludeHook == nullptr) {
        return PPR_INCLUDE_FILE_MISSING;
    }
    return pManager->mfIncludeHook(&pExtract->msToken);
}

UI16 PprPubProcessLine(SPprMANAGER *pManager, const SRbfRINGBUF *pInLine, SRbfRINGBUF *pOutLine)
{
    if (pManager == nullptr) {
        return PPR_NOT_OPEN;
    }
    DEVASSERT(pManager->mnMagic == (0x12345678));
    *pOutLine = *pInLine;
    pManager->msLine = *pInLine;
    if (RbfPubGetDataLen(pInLine) == 0) {
        return SUCCESS;
    }

    STknLINEEXTRACT sExtract;
    TknPubInitExtract(&sExtract, &pManager->msLine);
    // A directive needs '#' as the first token, a single byte standing alone.
    if (TknPubPeekToken(&sExtract) == SUCCESS && sExtract.mnTokenLen == 1 &&
        RbfPubIsCharAt(&sExtract.msToken, 0, '#', true)) {
        TknPubSkipToken(&sExtract);
        UI16 nResult = TknPubGetNextToken(&sExtract);
        if (nResult != SUCCESS) {
            return nResult;
        }
        SRbfRINGBUF sWord = sExtract.msToken;
        // Every group is tried with the same word; the seven directive words differ, so at most
        // one group matches and moves the extractor.
        for (const SPprDIRECTIVE &sDir : gaPprDirectives) {
            nResult = PprPrvDefineDirective(pManager, &sDir, &sWord, &sExtract);
            if (RESULT_IS_FAIL(nResult)) {
                return nResult;
            }
        }
        nResult = PprPrvIncludeDirective(pManager, &sWord, &sExtract);
        if (RESULT_IS_FAIL(nResult)) {
            return nResult;
        }
        // #SET, disabled groups and unknown words go on as written; only a
        // #CMPIF line is expanded.
        if (!RbfPubIsEqualCStrNoCase(&sWord, "CMPIF")) {
            return SUCCESS;
        }
    }

    // msLine is reset to the input view before expansion.
    pManager->msLine = *pInLine;
    UI16 nResult = PprPrvExpandLine(pManager);
    if (nResult == SUCCESS) {
        *pOutLine = pManager->msLine;
    }
    return nResult;
}

UI16 PprPubProcessCLine(SPprMANAGER *pManager, const char *pLine, const char **ppOutLine)
{
    DEVASSERT(pLine);
    DEVASSERT(ppOutLine);
    *ppOutLine = pLine;
    size_t nLen = strlen(pLine);
    SRbfRINGBUF sInLine;
    // Text longer than 0xFFFF bytes is cut to fit the UI16 length.
    RbfPubInitFromBuf(&sInLine, pLine, (UI16)(nLen > 0xFFFF ? 0xFFFF : nLen));
    SRbfRINGBUF sExpandedLine;
    UI16 nResult = PprPubProcessLine(pManager, &sInLine, &sExpandedLine);
    // A null manager returns before PprPubProcessLine writes sExpandedLine, so it must not be read
    // here.
    if (pManager == nullptr) {
        return nResult;
    }
    DEVASSERT(sExpandedLine.mBuffer[1].mnLen==0);
    // Unexpanded lines take this branch too, their segment pointing at pLine itself.
    if (sExpandedLine.mBuffer[0].u.mpuData != nullptr) {
        // An expansion buffer already holds the NUL behind the text; the
        // input line ends with its own.
        *ppOutLine = (const char *)sExpandedLine.mBuffer[0].u.mpuData;
    }
    return nResult;
}

UI16 PprPubPreInit(void)
{
    return SUCCESS;
}

UI16 PprPubPostInit(void)
{
    return SUCCESS;
}
