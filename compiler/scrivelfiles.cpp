/*
 * Splits paths into folder, base and extension views, and pins files by device and inode number so
 * that removing, following links and making temporary files act only on a file this run actually
 * met. SplitPath feeds FollowLinks and CreateTempFileBeside. The FileIdOf functions make the
 * identities that SameFile compares, and RemoveRegularFileIfSame checks one against a fresh lstat
 * just before unlinking.
 */
#include "scrivelfiles.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Only the last "/" and then the last "." after it count. For "src/a.b.scr" the parts are "src/",
// "a.b" and ".scr", while "v1.2/x" has an empty extension. The views point into pPath and copy
// nothing.
SPathParts SplitPath(const char *pPath)
{
    SPathParts sParts;
    const char *pSlash = strrchr(pPath, '/');
    const char *pFile = pSlash != nullptr ? pSlash + 1 : pPath;
    const char *pDot = strrchr(pFile, '.');
    if (pDot == nullptr) {
        pDot = pFile + strlen(pFile);
    }
    sParts.mpFolder = pPath;
    sParts.mnFolderLen = (size_t)(pFile - pPath);
    sParts.mpBase = pFile;
    sParts.mnBaseLen = (size_t)(pDot - pFile);
    sParts.mpExt = pDot;
    sParts.mnExtLen = strlen(pDot);
    return sParts;
}

static SFileId FileIdOfStat(const struct stat &sInfo)
{
    return SFileId{true, sInfo.st_dev, sInfo.st_ino};
}

SFileId FileIdOfDescriptor(int fd)
{
    struct stat sInfo;
    if (fd < 0 || fstat(fd, &sInfo) != 0) {
        return SFileId{false, 0, 0};
    }
    return FileIdOfStat(sInfo);
}

SFileId FileIdOfName(const char *pName)
{
    struct stat sInfo;
    if (stat(pName, &sInfo) != 0) {
        return SFileId{false, 0, 0};
    }
    return FileIdOfStat(sInfo);
}

bool SameFile(const SFileId &a, const SFileId &b)
{
    return a.mfValid && b.mfValid && a.mnDevice == b.mnDevice && a.mnInode == b.mnInode;
}

bool RemoveRegularFileIfSame(const char *pName, const SFileId &sKnown)
{
    struct stat sInfo;
    if (!sKnown.mfValid || lstat(pName, &sInfo) != 0 || !S_ISREG(sInfo.st_mode)) {
        return false;
    }
    if (!SameFile(FileIdOfStat(sInfo), sKnown)) {
        return false;
    }
    return unlink(pName) == 0;
}

// As many links as the system itself follows in one name.
constexpr int FILES_LINK_HOPS = 40;

bool FollowLinks(const char *pName, char *pTarget, size_t nSize, bool *pfExists)
{
    *pfExists = false;
    int n = snprintf(pTarget, nSize, "%s", pName);
    if (n < 0 || (size_t)n >= nSize) {
        return false;
    }
    for (int nHop = 0; nHop <= FILES_LINK_HOPS; nHop++) {
        struct stat sInfo;
        if (lstat(pTarget, &sInfo) != 0) {
            // A missing name ends the chain without error: it is a name still to be made, with
            // *pfExists left false. Any other lstat failure gives false.
            return errno == ENOENT;
        }
        if (!S_ISLNK(sInfo.st_mode)) {
            *pfExists = true;
            return true;
        }
        char aLink[PATH_MAX];
        ssize_t nLen = readlink(pTarget, aLink, sizeof(aLink) - 1);
        if (nLen <= 0) {
            return false;
        }
        aLink[nLen] = '\0';
        // A relative link is taken from the folder that holds it.
        size_t nFolderLen = aLink[0] == '/' ? 0 : SplitPath(pTarget).mnFolderLen;
        if (nFolderLen + (size_t)nLen >= nSize) {
            return false;
        }
        // The link text replaces the last component in place, so "out/x" linking to "y.zuc"
        // becomes "out/y.zuc". An absolute link overwrites from the start.
        memcpy(pTarget + nFolderLen, aLink, (size_t)nLen + 1);
    }
    return false;
}

bool NameTakesNewFile(const char *pName)
{
    int fd = open(pName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    SFileId sMade = FileIdOfDescriptor(fd);
    close(fd);
    return RemoveRegularFileIfSame(pName, sMade);
}

static mode_t NewFileMode()
{
    // umask can only be read by setting it, so it is set to 0 and restored at once. A mask of 022
    // gives 0644.
    mode_t nMask = umask(0);
    umask(nMask);
    return (mode_t)(0666 & ~nMask);
}

bool CreateTempFileBeside(const char *pBeside, char *pTempName, size_t nSize, SFileId *psCreated)
{
    *psCreated = SFileId{false, 0, 0};
    SPathParts sParts = SplitPath(pBeside);
    // mkstemp replaces the six X. The file sits in pBeside's folder, so the later rename over
    // pBeside stays on one file system.
    int n = snprintf(pTempName, nSize, "%.*s.scrivel-XXXXXX", (int)sParts.mnFolderLen, sParts.mpFolder);
    if (n < 0 || (size_t)n >= nSize) {
        return false;
    }
    int fd = mkstemp(pTempName);
    if (fd < 0) {
        return false;
    }
    struct stat sInfo;
    // The set-id bits are not carried over to a new program; the rest are.
    mode_t nMode = stat(pBeside, &sInfo) == 0 ? (mode_t)(sInfo.st_mode & (S_ISVTX | 0777)) : NewFileMode();
    if (fchmod(fd, nMode) != 0) {
        // mkstemp's own 0600 then stays: the file is still the caller's.
    }
    *psCreated = FileIdOfDescriptor(fd);
    close(fd);
    // With no identity, RemoveRegularFileIfSame could never match this file later, so it is
    // unlinked here instead.
    if (!psCreated->mfValid) {
        unlink(pTempName);
        return false;
    }
    return true;
}
