// The compile driver: reads the source line by line through a stack of
// include files, hands each line to the preprocessor and the result to the
// line compiler, and reports the first failure in a framed text.

#include "compiledriver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pprpublic.h"
#include "rbfpublic.h"
#include "resultcodes.h"
#include "scrivelfiles.h"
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
constexpr size_t CD_HOST_NAME_SIZE = 4096;
constexpr size_t CD_HEADER_BYTES = 6;     // up to the file-size word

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
// The file that stood at the output's place when the compile began: it is
// replaced only at the end, so it must not be read as an include meanwhile.
static SFileId gsOutputBefore;
static bool gfIncludeIsOutput;
static char gaRefusedInclude[CD_NAME_SIZE];
// The open was refused because the user may not write the earlier output
// (a read-only file): it is the user's, and stays as it was.
static bool gfOutputWriteProtected;

// What one read from the current file gave.
enum ECdREAD : UI8 {
    CD_READ_LINE,
    CD_READ_END,   // the end of the main file
    CD_READ_FAULT, // the current file could not be read
};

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

UI16 ReadSourceLine(FILE *pStream, char *pBuf, int nSize, bool *pfEof, bool fTrim, int *pnNulAt)
{
    // Read byte by byte: a line end is found the same way as by fgets, and
    // a NUL byte is seen instead of cutting the line where it stands.
    int nLen = 0;
    *pnNulAt = -1;
    while (nLen < nSize - 1) {
        int c = getc_unlocked(pStream);
        if (c == EOF) {
            break;
        }
        if (c == '\0') {
            if (*pnNulAt < 0) {
                *pnNulAt = nLen;
            }
            c = ' ';
        }
        pBuf[nLen++] = (char)c;
        if (c == '\n') {
            break;
        }
    }
    pBuf[nLen] = '\0';
    *pfEof = nLen == 0;
    if (*pfEof) {
        return 0;
    }
    if (fTrim) {
        TrimLineEnd(pBuf);
    }
    return (UI16)strlen(pBuf);
}

// Reads from the current file and counts what was read.
static UI16 ReadCountedLine(bool *pfEof, int *pnNulAt)
{
    UI16 nLen = ReadSourceLine(gpSrcFile, gpLineBuf, CD_LINE_READ_SIZE, pfEof, true, pnNulAt);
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
        SPathParts sParts = SplitPath(pPath);
        pBase = sParts.mpBase;
        nBaseLen = sParts.mnBaseLen;
    }
    size_t nSize = nBaseLen + strlen(pText) + 1;
    char *pName = (char *)ZugPubMalloc((UI32)nSize);
    if (pName == nullptr) {
        return nullptr;
    }
    snprintf(pName, nSize, "%.*s%s", (int)nBaseLen, pBase, pText);
    return pName;
}

void DeleteOutputFile(const char *pName, const SFileId &sKnown)
{
    RemoveRegularFileIfSame(pName, sKnown);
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
    if (SameFile(FileIdOfDescriptor(fileno(pFile)), gsOutputBefore)) {
        fclose(pFile);
        gfIncludeIsOutput = true;
        SetName(gaRefusedInclude, pName);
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
    if (nResult == PPR_INCLUDE_FILE_MISSING && !gfIncludeIsOutput) {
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

// Reads the next line; at the end of an include file reading goes on in
// the file that included it.
static ECdREAD ReadNextLine(UI16 *pnLen, int *pnNulAt)
{
    bool fEof = false;
    *pnLen = ReadCountedLine(&fEof, pnNulAt);
    while (fEof) {
        // A failing read also returns nothing: that is no end of the file.
        if (ferror(gpSrcFile)) {
            return CD_READ_FAULT;
        }
        if (!PopIncludeFile()) {
            return CD_READ_END;
        }
        *pnLen = ReadCountedLine(&fEof, pnNulAt);
    }
    return CD_READ_LINE;
}

// Reads, preprocesses and compiles every line; the first failure ends it.
static UI16 CompileLines(STokCONTEXT *psContext, bool fVerbose, UI16 *pnLastCode)
{
    UI16 nLen = 0;
    int nNulAt = -1;
    ECdREAD eRead;
    *pnLastCode = SUCCESS;
    while ((eRead = ReadNextLine(&nLen, &nNulAt)) == CD_READ_LINE) {
        if (nNulAt >= 0) {
            printf("[ERROR] The line holds a NUL byte\n");
            ReportFailure(gpLineBuf, (UI16)nNulAt, TOK_UNKNOWN_SYMBOL);
            return CD_RESULT_LINE_FAILED;
        }
        if (nLen == 0) {
            continue;
        }
        const char *pText = nullptr;
        UI16 nPprCode = SUCCESS;
        UI16 nTextLen = PreprocessLine(gpLineBuf, &pText, fVerbose, &nPprCode);
        *pnLastCode = nPprCode;
        if (gfIncludeIsOutput) {
            printf("[ERROR] Include file <%s> is the output file; nothing written\n\n", gaRefusedInclude);
            return CD_RESULT_OPEN_FAILED;
        }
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
    if (eRead == CD_READ_FAULT) {
        printf("[ERROR] Input file <%s> could not be read\n", gaCurFileName);
        gnLineNumber++;
        ReportFailure("", 0, TKS_FILE_READ_ERROR);
        return CD_RESULT_LINE_FAILED;
    }
    return CD_RESULT_OK;
}

static void ReportOpenFailure(UI16 nCode)
{
    printf("[ERROR] TokPubOpen() Failed with %s\n\n", ZugPubResultCodeText(nCode));
}

// Where the output lands and a new file beside it to write into. A link is
// followed, so that the file it names (made there when it is missing) gets
// the output and the link stays. Before any line is read the place must
// take a file: a folder that can be written, a name the file system
// accepts, and a regular file or nothing there. A file that stands there
// is not touched before the compile has ended.
static bool PrepareOutput(const char *pOutName, char *pTarget, char *pTemp, SFileId *psTemp)
{
    gsOutputBefore = SFileId{false, 0, 0};
    bool fExists = false;
    struct stat sInfo;
    if (!FollowLinks(pOutName, pTarget, CD_HOST_NAME_SIZE, &fExists) ||
        (fExists && (stat(pTarget, &sInfo) != 0 || !S_ISREG(sInfo.st_mode)))) {
        return false;
    }
    if (fExists) {
        gsOutputBefore = FileIdOfName(pTarget);
    }
    if (!CreateTempFileBeside(pTarget, pTemp, CD_HOST_NAME_SIZE, psTemp)) {
        return false;
    }
    if (!fExists && !NameTakesNewFile(pTarget)) {
        RemoveRegularFileIfSame(pTemp, *psTemp);
        return false;
    }
    return true;
}

// True when an output stood there before and this user may not write it.
static bool UserMayNotWrite(const char *pTarget)
{
    return gsOutputBefore.mfValid && faccessat(AT_FDCWD, pTarget, W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// A statement that failed half-way may have written bytes past the file's
// counted end: a kept file is cut to the length its header gives, so that
// it holds whole words only.
static void CutToHeaderLength(const char *pName)
{
    int fd = open(pName, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    UI8 ab[CD_HEADER_BYTES];
    struct stat sInfo;
    if (pread(fd, ab, sizeof(ab), 0) == (ssize_t)sizeof(ab) && fstat(fd, &sInfo) == 0) {
        off_t nCounted = 2 * (off_t)(ab[4] | (ab[5] << 8));
        if (nCounted >= (off_t)sizeof(ab) && sInfo.st_size > nCounted && ftruncate(fd, nCounted) != 0) {
            // The file then stays as written.
        }
    }
    close(fd);
}

// Puts a finished output in place. After a failure the output is kept
// under /N, else removed, together with what stood at its place before, so
// that no earlier program is taken for this compile's result. A file that
// was read as an include is never replaced or removed, nor is one whose
// open was refused because the user may not write it.
static UI16 FinishOutput(UI16 nResult, const char *pOutName, const char *pTarget, const char *pTemp,
                         const SFileId &sTemp, bool fWritten)
{
    if (nResult == CD_RESULT_OK) {
        if (rename(pTemp, pTarget) == 0) {
            return nResult;
        }
        printf("[ERROR] Compiled file <%s> could not be put in place\n\n", pOutName);
        nResult = CD_RESULT_OPEN_FAILED;
    } else if (!gfDeleteOutputOnError && fWritten && !gfIncludeIsOutput) {
        CutToHeaderLength(pTemp);
        if (rename(pTemp, pTarget) == 0) {
            return nResult;
        }
    }
    DeleteOutputFile(pTemp, sTemp);
    if (nResult != CD_RESULT_OK && gfDeleteOutputOnError && !gfIncludeIsOutput && !gfOutputWriteProtected) {
        DeleteOutputFile(pTarget, gsOutputBefore);
    }
    return nResult;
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

    // Replacing the output must never destroy the source.
    char *pTarget = (char *)ZugPubMalloc(CD_HOST_NAME_SIZE);
    char *pTemp = (char *)ZugPubMalloc(CD_HOST_NAME_SIZE);
    SFileId sTemp{false, 0, 0};
    bool fTempMade = false;
    gfIncludeIsOutput = false;
    gfOutputWriteProtected = false;
    STokCONTEXT *psContext = nullptr;
    if (pTarget == nullptr || pTemp == nullptr) {
        nResult = CD_RESULT_NO_OUTPUT_NAME;
    } else if (IsSameFileAsSource(gpSrcFile, pOutName)) {
        printf("[ERROR] Output file <%s> is the source file itself; nothing written\n\n", pOutName);
        nResult = CD_RESULT_OPEN_FAILED;
    } else if (!PrepareOutput(pOutName, pTarget, pTemp, &sTemp)) {
        ReportOpenFailure(FSA_OPEN_FAIL);
        nResult = CD_RESULT_OPEN_FAILED;
    } else {
        fTempMade = true;
        SRbfRINGBUF sHostName;
        RbfPubInitFromCStr(&sHostName, pTemp);
        SRbfRINGBUF sOutName;
        RbfPubInitFromCStr(&sOutName, pOutName);
        UI16 nOpen = TokPubOpenAs(CD_MEDIA_TYPE, &sHostName, &sOutName, pFactoryDefault, TOK_PCODE_OPEN_WORDS,
                                  gaTokAtCmdWords, &psContext);
        if (nOpen != SUCCESS) {
            ReportOpenFailure(nOpen);
            nResult = CD_RESULT_OPEN_FAILED;
            gfOutputWriteProtected = UserMayNotWrite(pTarget);
        }
    }
    bool fWritten = psContext != nullptr;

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

    if (fTempMade) {
        nResult = FinishOutput(nResult, pOutName, pTarget, pTemp, sTemp, fWritten);
    }
    if (nResult == CD_RESULT_OK && fVerbose) {
        printf("\n**********************************\n");
        printf("Compile OK: %d lines\n", (int)gnTotalLines);
        printf("**********************************\n");
    }
    ZugPubFree(&pTarget);
    ZugPubFree(&pTemp);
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
