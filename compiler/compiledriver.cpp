// The compile driver: reads the source line by line through a stack of
// include files, hands each line to the preprocessor and the result to the
// line compiler, and reports the first failure in a framed text.

#include "compiledriver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "pprpublic.h"
#include "rbfpublic.h"
#include "resultcodes.h"
#include "scrivelsettings.h"
#include "tokpublic.h"
#include "zugpublic.h"

constexpr UI32 CD_LINE_BUF_SIZE = 1032;   // room for an expansion's NUL
constexpr int CD_LINE_READ_SIZE = 512;    // at most 511 characters a read
constexpr size_t CD_NAME_SIZE = 66;
constexpr size_t CD_NAME_MAXLEN = 64;
constexpr UI16 CD_INCLUDE_NAME_BUF = 64;  // 63 characters and a NUL
constexpr I32 CD_INCLUDE_SLOTS = 16;
constexpr int CD_FRAME_WIDTH = 70;
constexpr size_t CD_PIECE_LEN = 70;
constexpr UI32 CD_MEDIA_TYPE = 1;

// Results of the compile mode.
constexpr UI16 CD_RESULT_OK = 0;
constexpr UI16 CD_RESULT_LINE_FAILED = 1;
constexpr UI16 CD_RESULT_NO_DEFAULT_SCRIPT = 3;
constexpr UI16 CD_RESULT_NO_LINE_BUFFER = 4;
constexpr UI16 CD_RESULT_NO_OUTPUT_NAME = 5;
constexpr UI16 CD_RESULT_NO_SOURCE_NAME = 10;
constexpr UI16 CD_RESULT_SOURCE_NOT_OPENED = 11;
constexpr UI16 CD_RESULT_OPEN_FAILED = 12;
constexpr UI16 CD_RESULT_UNEXPECTED_END = 20;

static SPprMANAGER *gpPprManager;
static char *gpLineBuf;
static FILE *gpSrcFile;
static UI16 gnLineNumber;
static UI32 gnTotalLines;
static char gaCurFileName[CD_NAME_SIZE];
static char gaErrorName[96];
static I32 gnIncludeDepth = -1;
static FILE *gaIncludeFiles[CD_INCLUDE_SLOTS];
static char gaIncludeNames[CD_INCLUDE_SLOTS][CD_NAME_SIZE];
static UI16 gaIncludeLines[CD_INCLUDE_SLOTS];

// Keeps at most CD_NAME_MAXLEN characters of the name.
static void SetName(char *pDest, const char *pName)
{
    size_t nLen = strnlen(pName, CD_NAME_MAXLEN);
    memcpy(pDest, pName, nLen);
    pDest[nLen] = '\0';
}

static void TrimLineEnd(char *pText)
{
    size_t nLen = strlen(pText);
    while (nLen > 0 && (I8)pText[nLen - 1] <= 32) {
        pText[--nLen] = '\0';
    }
}

UI16 ReadSourceLine(FILE *pStream, char *pBuf, int nSize, bool *pfEof, bool fTrim)
{
    *pfEof = true;
    if (fgets(pBuf, nSize, pStream) == nullptr) {
        pBuf[0] = '\0';
        return 0;
    }
    *pfEof = false;
    if (fTrim) {
        TrimLineEnd(pBuf);
    }
    return (UI16)strlen(pBuf);
}

// Reads from the current file and counts what was read.
static UI16 ReadCountedLine(bool *pfEof)
{
    UI16 nLen = ReadSourceLine(gpSrcFile, gpLineBuf, CD_LINE_READ_SIZE, pfEof, true);
    if (!*pfEof) {
        gnLineNumber++;
        gnTotalLines++;
    }
    return nLen;
}

char *MakeOutputFileName(const char *pPath, const char *pText)
{
    const char *pBase = "";
    size_t nBaseLen = 0;
    if (pPath) {
        pBase = strrchr(pPath, '/');
        pBase = pBase ? pBase + 1 : pPath;
        const char *pDot = strrchr(pBase, '.');
        nBaseLen = pDot ? (size_t)(pDot - pBase) : strlen(pBase);
    }
    size_t nSize = nBaseLen + strlen(pText) + 1;
    char *pName = (char *)ZugPubMalloc((UI32)nSize);
    if (pName == nullptr) {
        return nullptr;
    }
    snprintf(pName, nSize, "%.*s%s", (int)nBaseLen, pBase, pText);
    return pName;
}

static bool IsRegularFile(const char *pName)
{
    struct stat sInfo;
    return stat(pName, &sInfo) == 0 && S_ISREG(sInfo.st_mode);
}

// Removes the file; a folder or anything else that is no plain file stays.
void DeleteOutputFile(const char *pName)
{
    struct stat sInfo;
    if (lstat(pName, &sInfo) == 0 && S_ISREG(sInfo.st_mode)) {
        unlink(pName);
    }
}

// True when the output name designates the open source file itself.
static bool IsSameFileAsSource(FILE *pSource, const char *pOutputName)
{
    struct stat sSource;
    struct stat sOutput;
    if (fstat(fileno(pSource), &sSource) != 0 || stat(pOutputName, &sOutput) != 0) {
        return false;
    }
    return sSource.st_dev == sOutput.st_dev && sSource.st_ino == sOutput.st_ino;
}

static bool PushIncludeFile(const char *pName)
{
    if (gnIncludeDepth >= CD_INCLUDE_SLOTS - 1 || gpSrcFile == nullptr) {
        return false;
    }
    FILE *pFile = fopen(pName, "r");
    if (pFile == nullptr) {
        return false;
    }
    // A folder opens on this host but reads as nothing: refuse it.
    struct stat sInfo;
    if (fstat(fileno(pFile), &sInfo) != 0 || !S_ISREG(sInfo.st_mode)) {
        fclose(pFile);
        return false;
    }
    gnIncludeDepth++;
    gaIncludeFiles[gnIncludeDepth] = gpSrcFile;
    SetName(gaIncludeNames[gnIncludeDepth], gaCurFileName);
    gaIncludeLines[gnIncludeDepth] = gnLineNumber;
    SetName(gaCurFileName, pName);
    gnLineNumber = 0;
    gpSrcFile = pFile;
    return true;
}

static bool OpenIncludeFile(const char *pName)
{
    return PushIncludeFile(pName);
}

static bool PopIncludeFile()
{
    if (gnIncludeDepth < 0) {
        return false;
    }
    fclose(gpSrcFile);
    gpSrcFile = gaIncludeFiles[gnIncludeDepth];
    gaIncludeFiles[gnIncludeDepth] = nullptr;
    SetName(gaCurFileName, gaIncludeNames[gnIncludeDepth]);
    gnLineNumber = gaIncludeLines[gnIncludeDepth];
    gnIncludeDepth--;
    return true;
}

UI16 IncludeFileHook(const SRbfRINGBUF *pFileName)
{
    SRbfRINGBUF sName = *pFileName;
    RbfPubStripQuotes(&sName);
    char aName[CD_INCLUDE_NAME_BUF];
    aName[0] = '\0';
    if (RbfPubGetDataLen(&sName) > 0) {
        RbfPubCopyToLinear(&sName, aName, CD_INCLUDE_NAME_BUF);
    }
    if (aName[0] != '\0' && OpenIncludeFile(aName)) {
        return PPR_ABSORBED_COMMAND;
    }
    return PPR_INCLUDE_FILE_MISSING;
}

UI16 PreprocessLine(char *pLine, const char **ppText, bool fVerbose, UI16 *pnResult)
{
    *ppText = pLine;
    UI16 nResult = PprPubProcessCLine(gpPprManager, pLine, ppText);
    *pnResult = nResult;
    if (nResult == PPR_ABSORBED_COMMAND) {
        if (fVerbose) {
            printf("%s\n", pLine);
        }
        *pnResult = SUCCESS;
        return 0;
    }
    if (nResult == PPR_INCLUDE_FILE_MISSING) {
        printf("[ERROR] Missing Include File\n%s", pLine);
        return 0;
    }
    if (RESULT_IS_FAIL(nResult) || *ppText == nullptr) {
        return 0;
    }
    return (UI16)strlen(*ppText);
}

static void PrintFrame()
{
    printf("\n");
    for (int i = 0; i < CD_FRAME_WIDTH; i++) {
        putchar('~');
    }
}

static void PrintSourceWithCaret(const char *pLine, UI16 nColumn)
{
    static const char *const pFirst = "Source : ";
    static const char *const pNext = "       : ";
    size_t nLen = strlen(pLine);
    size_t nOffset = 0;
    UI32 nCol = nColumn;
    bool fCaretDone = false;
    do {
        size_t nPiece = nLen - nOffset < CD_PIECE_LEN ? nLen - nOffset : CD_PIECE_LEN;
        printf("\n%s%.*s", nOffset == 0 ? pFirst : pNext, (int)nPiece, pLine + nOffset);
        if (!fCaretDone) {
            if (nCol < nPiece) {
                printf("\n%s", pNext);
                for (UI32 i = 0; i < nCol; i++) {
                    putchar('-');
                }
                putchar('^');
                fCaretDone = true;
            } else {
                nCol -= (UI32)nPiece;
            }
        }
        nOffset += nPiece;
    } while (nOffset < nLen);
    printf("\n");
}

void ReportCompileError(const char *pLine, UI16 nColumn, UI16 nResult, const char *pName)
{
    printf("%s\n", pLine);
    PrintFrame();
    printf("\nCompile Error: (0x%04X) %s", nResult, pName);
    PrintFrame();
    printf("\n");
    printf("\nFile   : %s", gaCurFileName);
    printf("\nLine   : %d", gnLineNumber);
    PrintSourceWithCaret(pLine, nColumn);
    PrintFrame();
    printf("\n\n");
    if (nResult == TOK_NAME_DUPLICATEorCOLLISION) {
        printf(" Solution:");
        printf("\n Change the name slightly by either");
        printf("\n  * changing one or more letter in the name");
        printf("\n  * or the order of those letters");
        printf("\n  * or adding/removing a few letters");
        printf("\n");
        printf("\n Please note, changing the case of a letter like 'a' to 'A' or vice");
        printf("\n              versa will not help as Quorrel is not case sensitive");
        PrintFrame();
    }
}

static UI16 GetErrorColumn(const STokCONTEXT *psContext)
{
    return (UI16)(psContext->msLineExtract.mnOffset - psContext->msLineExtract.mnTokenLen);
}

static void ReportFailure(const char *pLine, UI16 nColumn, UI16 nResult)
{
    snprintf(gaErrorName, sizeof(gaErrorName), "%s", ZugPubResultCodeText(nResult));
    ReportCompileError(pLine, nColumn, nResult, gaErrorName);
}

// Reads, preprocesses and compiles every line; the first failure ends it.
static UI16 CompileLines(STokCONTEXT *psContext, bool fVerbose, UI16 *pnLastCode)
{
    bool fEof = false;
    UI16 nLen = ReadCountedLine(&fEof);
    *pnLastCode = SUCCESS;
    while (!fEof) {
        if (nLen > 0) {
            const char *pText = nullptr;
            UI16 nPprCode = SUCCESS;
            UI16 nTextLen = PreprocessLine(gpLineBuf, &pText, fVerbose, &nPprCode);
            *pnLastCode = nPprCode;
            if (RESULT_IS_FAIL(nPprCode)) {
                // No token position is known for a preprocessor failure:
                // the caret stands under the start of the line.
                ReportFailure(gpLineBuf, 0, nPprCode);
                return CD_RESULT_LINE_FAILED;
            }
            if (nTextLen > 0) {
                SRbfRINGBUF sLine;
                RbfPubInitFromBuf(&sLine, pText, nTextLen);
                UI16 nCode = TokPubCompileLine(psContext, &sLine);
                *pnLastCode = nCode;
                if (RESULT_IS_FAIL(nCode)) {
                    ReportFailure(pText, GetErrorColumn(psContext), nCode);
                    return CD_RESULT_LINE_FAILED;
                }
                if (fVerbose) {
                    printf("%s\n", pText);
                }
            }
        }
        nLen = ReadCountedLine(&fEof);
        while (fEof && PopIncludeFile()) {
            nLen = ReadCountedLine(&fEof);
        }
    }
    return CD_RESULT_OK;
}

UI16 CompileScriptFile(const char *pSourceName, const char *pFactoryDefault, const char *pOutputName,
                       bool fVerbose)
{
    UI16 nResult = CD_RESULT_OK;
    if (pFactoryDefault) {
        FILE *pDefault = fopen(pFactoryDefault, "rb");
        if (pDefault == nullptr) {
            printf("\n[ERROR] Factory Default Precompiled Script file <%s> failed to open\n\n", pFactoryDefault);
            return CD_RESULT_NO_DEFAULT_SCRIPT;
        }
        fclose(pDefault);
    }
    if (pSourceName == nullptr || pSourceName[0] == '\0') {
        return CD_RESULT_LINE_FAILED;
    }
    SetName(gaCurFileName, pSourceName);
    gnLineNumber = 0;
    gnTotalLines = 0;

    gpLineBuf = (char *)ZugPubMalloc(CD_LINE_BUF_SIZE);
    if (gpLineBuf == nullptr) {
        return CD_RESULT_NO_LINE_BUFFER;
    }
    char *pOutName;
    if (pOutputName == nullptr || pOutputName[0] == '\0') {
        pOutName = MakeOutputFileName(pSourceName, ".zuc");
    } else {
        pOutName = MakeOutputFileName(nullptr, pOutputName);
    }
    if (pOutName == nullptr) {
        ZugPubFree(&gpLineBuf);
        return CD_RESULT_NO_OUTPUT_NAME;
    }
    gpSrcFile = fopen(pSourceName, "rb");
    if (gpSrcFile == nullptr) {
        printf("[ERROR] Failed to open input file <%s> for processing\n\n", pSourceName);
        ZugPubFree(&gpLineBuf);
        ZugPubFree(&pOutName);
        return CD_RESULT_SOURCE_NOT_OPENED;
    }
    if (fVerbose) {
        printf("**********************************\n");
        printf("Compiling file <%s> ...\n", pSourceName);
        printf("**********************************\n\n");
    }

    // Opening the output empties it: never let that be the source.
    bool fCreatedOutput = false;
    STokCONTEXT *psContext = nullptr;
    if (IsSameFileAsSource(gpSrcFile, pOutName)) {
        printf("[ERROR] Output file <%s> is the source file itself; nothing written\n\n", pOutName);
        nResult = CD_RESULT_OPEN_FAILED;
    } else {
        bool fExisted = access(pOutName, F_OK) == 0;
        SRbfRINGBUF sOutName;
        RbfPubInitFromCStr(&sOutName, pOutName);
        UI16 nOpen = TokPubOpen(CD_MEDIA_TYPE, &sOutName, pFactoryDefault, TOK_PCODE_OPEN_WORDS, gaTokAtCmdWords,
                                &psContext);
        if (nOpen != SUCCESS) {
            printf("[ERROR] TokPubOpen() Failed with %s\n\n", ZugPubResultCodeText(nOpen));
            nResult = CD_RESULT_OPEN_FAILED;
            fCreatedOutput = !fExisted && IsRegularFile(pOutName);
        } else {
            fCreatedOutput = true;
        }
    }

    if (psContext) {
        UI16 nLastCode = SUCCESS;
        nResult = CompileLines(psContext, fVerbose, &nLastCode);
        if (nResult == CD_RESULT_OK && nLastCode == SUCCESS) {
            UI16 nEnd = TokPubCheckEnd(psContext);
            if (RESULT_IS_FAIL(nEnd)) {
                printf("[ERROR] Unexpected end of file encountered: %s \n\n", ZugPubResultCodeText(nEnd));
                nResult = CD_RESULT_UNEXPECTED_END;
            }
        }
        // A file that could not be finished is no compiled file.
        UI16 nClose = TokPubClose(&psContext, false);
        if (nResult == CD_RESULT_OK && RESULT_IS_FAIL(nClose)) {
            printf("[ERROR] Compiled file <%s> could not be completed: %s\n\n", pOutName,
                   ZugPubResultCodeText(nClose));
            nResult = CD_RESULT_OPEN_FAILED;
        }
    }

    // Streams left suspended by a failure inside an include file.
    while (PopIncludeFile()) {
    }
    if (gpSrcFile) {
        fclose(gpSrcFile);
        gpSrcFile = nullptr;
    }

    if (nResult != CD_RESULT_OK) {
        if (gfDeleteOutputOnError && fCreatedOutput) {
            DeleteOutputFile(pOutName);
        }
    } else if (fVerbose) {
        printf("\n**********************************\n");
        printf("Compile OK: %d lines\n", (int)gnTotalLines);
        printf("**********************************\n");
    }
    ZugPubFree(&gpLineBuf);
    ZugPubFree(&pOutName);
    return nResult;
}

UI16 CompileScript(const char *pSourceName, const char *pOutputName, bool fVerbose)
{
    if (pSourceName == nullptr || pSourceName[0] == '\0') {
        printf("\nScrivel: Script Source File not specified\n");
        return CD_RESULT_NO_SOURCE_NAME;
    }
    gpPprManager = PprPubOpen(PPR_CMD_COMPILER);
    if (gpPprManager) {
        PprPubSetIncludeHook(gpPprManager, IncludeFileHook);
    }
    UI16 nResult = CompileScriptFile(pSourceName, nullptr, pOutputName, fVerbose);
    if (gpPprManager) {
        PprPubClose(&gpPprManager);
    }
    return nResult;
}
