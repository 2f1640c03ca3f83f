#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "scrivel.h"
#include "scrivelfiles.h"
#include "scrivelsettings.h"
#include "zulpublic.h"

namespace {

constexpr size_t SUFFIX_NAME_LIMIT = 18;

// Cut at the limit; every character that is not a letter, a digit or "_"
// becomes "_".
void SanitizeName(char *pName, size_t nLimit)
{
    size_t nLen = strlen(pName);
    if (nLen > nLimit) {
        pName[nLimit] = '\0';
        nLen = nLimit;
    }
    for (size_t i = 0; i < nLen; ++i) {
        char c = pName[i];
        bool fKeep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!fKeep) {
            pName[i] = '_';
        }
    }
}

bool BuildCopyFileName(char *pName, size_t nSize)
{
    size_t nFolderLen = strlen(gaCopyFolder);
    // No doubled separator after a folder that already ends in one, and an
    // empty folder is the current one, not the root.
    const char *pSeparator = (nFolderLen == 0 || gaCopyFolder[nFolderLen - 1] == '/') ? "" : "/";
    int n = snprintf(pName, nSize, "%s%sScriv", gaCopyFolder, pSeparator);
    if (n < 0 || (size_t)n >= nSize) {
        return false;
    }
    return AppendNameSuffix(pName, nSize);
}

// Opens the copy for writing. A name that is free is created anew and its
// identity kept, so that only that file is ever removed again; whatever
// stood at the name before is written through and never removed.
FILE *OpenCopyFile(const char *pCopyName, SFileId *psCreated)
{
    *psCreated = SFileId{false, 0, 0};
    struct stat sInfo;
    bool fFree = lstat(pCopyName, &sInfo) != 0 && errno == ENOENT;
    int fd = fFree ? open(pCopyName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)
                   : open(pCopyName, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    if (fFree) {
        *psCreated = FileIdOfDescriptor(fd);
    }
    FILE *pCopy = fdopen(fd, "wb");
    if (pCopy == nullptr) {
        close(fd);
        RemoveRegularFileIfSame(pCopyName, *psCreated);
    }
    return pCopy;
}

} // namespace

bool AppendNameSuffix(char *pName, size_t nSize)
{
    char aPlatform[SUFFIX_NAME_LIMIT + 1];
    snprintf(aPlatform, sizeof(aPlatform), "%s", ZUL_PLATFORM_NAME);
    SanitizeName(aPlatform, SUFFIX_NAME_LIMIT);

    size_t nLen = strlen(pName);
    int n = snprintf(pName + nLen, nSize - nLen, "_%s_%04X_%04X", aPlatform, gaLangHashWords[0], gaLangHashWords[1]);
    if (n < 0 || (size_t)n >= nSize - nLen) {
        pName[nLen] = '\0';
        return false;
    }
    return true;
}

// The output always goes to the current folder, which is the source's.
bool BuildOutputFileName()
{
    const char *pFrom = "_$$$_.zuc";
    if (gfOutputNameGiven) {
        pFrom = gaOutputName;
    } else if (gaSourceName[0] != '\0') {
        pFrom = gaSourceName;
    }
    // The parts point into gaOutputName itself, which is written below.
    SPathParts sParts = SplitPath(pFrom);
    char aExt[SCRIVEL_NAME_SIZE];
    snprintf(aExt, sizeof(aExt), "%s", gfOutputNameGiven ? sParts.mpExt : ".zuc");
    const char *pExt = aExt;

    char aName[2 * SCRIVEL_NAME_SIZE];
    snprintf(aName, sizeof(aName), "%.*s", (int)sParts.mnBaseLen, sParts.mpBase);
    if (gfAddNameSuffix && !AppendNameSuffix(aName, sizeof(aName))) {
        return false;
    }
    size_t nBaseLen = strlen(aName);
    size_t nExtLen = strlen(pExt);
    if (nBaseLen + nExtLen >= SCRIVEL_NAME_SIZE) {
        return false;
    }
    memcpy(gaOutputName, aName, nBaseLen);
    memcpy(gaOutputName + nBaseLen, pExt, nExtLen + 1);
    return true;
}

// Copies the running program's own file: argv[0] may be a bare name found
// on PATH, and the current folder has moved to the source's by now.
UI16 CopyExeToSuffixedName()
{
    char aCopyName[2 * SCRIVEL_NAME_SIZE];
    if (!BuildCopyFileName(aCopyName, sizeof(aCopyName))) {
        printf("\nCopy file name is too long\n");
        return SCRIVEL_RESULT_COPY_FAIL;
    }

    char aExeName[4096];
    ssize_t nExeLen = readlink("/proc/self/exe", aExeName, sizeof(aExeName) - 1);
    if (nExeLen <= 0) {
        snprintf(aExeName, sizeof(aExeName), "%s", "/proc/self/exe");
    } else {
        aExeName[nExeLen] = '\0';
    }

    FILE *pExe = fopen("/proc/self/exe", "rb");
    if (pExe == nullptr) {
        printf("\nExe file <%s> could not be opened\n", aExeName);
        return SCRIVEL_RESULT_COPY_FAIL;
    }
    SFileId sCreated;
    FILE *pCopy = OpenCopyFile(aCopyName, &sCreated);
    if (pCopy == nullptr) {
        printf("\nCopy file <%s> could not be created\n", aCopyName);
        fclose(pExe);
        return SCRIVEL_RESULT_COPY_FAIL;
    }

    static unsigned char baBuf[65536];
    bool fOk = true;
    for (;;) {
        size_t nRead = fread(baBuf, 1, sizeof(baBuf), pExe);
        if (nRead > 0 && fwrite(baBuf, 1, nRead, pCopy) != nRead) {
            fOk = false;
            break;
        }
        if (nRead < sizeof(baBuf)) {
            fOk = ferror(pExe) == 0;
            break;
        }
    }
    fclose(pExe);
    if (fOk && (fflush(pCopy) != 0 || fchmod(fileno(pCopy), 0755) != 0)) {
        fOk = false;
    }
    if (fclose(pCopy) != 0) {
        fOk = false;
    }
    if (!fOk) {
        printf("\nCopy file <%s> could not be written\n", aCopyName);
        RemoveRegularFileIfSame(aCopyName, sCreated);
        return SCRIVEL_RESULT_COPY_FAIL;
    }

    PrintBanner();
    printf("\nFile <%s> has been created\n", aCopyName);
    return 0;
}

bool LoadListNameIsSafe(const char *pName)
{
    for (const unsigned char *p = (const unsigned char *)pName; *p != '\0'; ++p) {
        if (*p == '"' || *p < 0x20 || *p == 0x7F) {
            return false;
        }
    }
    return true;
}
