#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "scrivel.h"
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

// Splits a path into folder (with its final "/"), base name and extension
// (from the last "." of the last component, dot included).
struct SPathParts {
    char maFolder[SCRIVEL_NAME_SIZE];
    char maBase[SCRIVEL_NAME_SIZE];
    char maExt[SCRIVEL_NAME_SIZE];
};

void SplitPath(const char *pPath, SPathParts &parts)
{
    const char *pSlash = strrchr(pPath, '/');
    const char *pFile = pSlash != nullptr ? pSlash + 1 : pPath;
    snprintf(parts.maFolder, sizeof(parts.maFolder), "%.*s", (int)(pFile - pPath), pPath);
    const char *pDot = strrchr(pFile, '.');
    if (pDot == nullptr) {
        pDot = pFile + strlen(pFile);
    }
    snprintf(parts.maBase, sizeof(parts.maBase), "%.*s", (int)(pDot - pFile), pFile);
    snprintf(parts.maExt, sizeof(parts.maExt), "%s", pDot);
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

void RemoveBrokenCopy(FILE *pCopy, const char *pCopyName)
{
    fclose(pCopy);
    remove(pCopyName);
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
    SPathParts parts;
    SplitPath(pFrom, parts);
    const char *pExt = gfOutputNameGiven ? parts.maExt : ".zuc";

    char aName[2 * SCRIVEL_NAME_SIZE];
    snprintf(aName, sizeof(aName), "%s", parts.maBase);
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
    FILE *pCopy = fopen(aCopyName, "wb");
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
    if (fflush(pCopy) != 0) {
        fOk = false;
    }
    if (!fOk) {
        printf("\nCopy file <%s> could not be written\n", aCopyName);
        RemoveBrokenCopy(pCopy, aCopyName);
        return SCRIVEL_RESULT_COPY_FAIL;
    }
    if (fclose(pCopy) != 0 || chmod(aCopyName, 0755) != 0) {
        printf("\nCopy file <%s> could not be written\n", aCopyName);
        remove(aCopyName);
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
