// Host files by name: opening only regular files, and the operations that
// take a name rather than a handle (exists, delete, rename).
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "devreport.h"
#include "fsaposix.h"
#include "resultcodes.h"

// A FIFO or a device would block or never end, and a folder is no file, so
// only regular files are taken. The open does not block on a FIFO; blocking
// is turned back on once the file is known to be regular.
static FILE *FsaPrvStreamIfRegular(int fd, const char *pMode, bool fEmpty)
{
    if (fd < 0) {
        return nullptr;
    }
    struct stat sStat;
    if (fstat(fd, &sStat) != 0 || !S_ISREG(sStat.st_mode) || (fEmpty && ftruncate(fd, 0) != 0)) {
        close(fd);
        return nullptr;
    }
    int nFlags = fcntl(fd, F_GETFL);
    if (nFlags >= 0) {
        fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK);
    }
    FILE *fp = fdopen(fd, pMode);
    if (fp == nullptr) {
        close(fd);
    }
    return fp;
}

FILE *FsaPrvOpenRegularForRead(const char *pName)
{
    return FsaPrvStreamIfRegular(open(pName, O_RDONLY | O_NONBLOCK | O_CLOEXEC), "rb", false);
}

FILE *FsaPrvOpenRegularForWrite(const char *pName, bool fReadBack)
{
    // Emptied only after the check: whatever else stands at the name stays.
    int nAccess = fReadBack ? O_RDWR : O_WRONLY;
    int fd = open(pName, nAccess | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    return FsaPrvStreamIfRegular(fd, fReadBack ? "wb+" : "wb", true);
}

bool FsaPubFileExists(I32 mediaType, const SRbfRINGBUF *pName)
{
    (void)mediaType;
    char baName[FSA_HOST_NAME_SIZE];
    if (FsaPrvNameToHost(pName, baName, sizeof baName) != SUCCESS) {
        return false;
    }
    FILE *fp = FsaPrvOpenRegularForRead(baName);
    if (fp == nullptr) {
        return false;
    }
    fclose(fp);
    return true;
}

UI16 FsaPubDeleteFile(I32 mediaType, const SRbfRINGBUF *pName)
{
    (void)mediaType;
    char baName[FSA_HOST_NAME_SIZE];
    UI16 nResult = FsaPrvNameToHost(pName, baName, sizeof baName);
    if (nResult == FSA_FILENAME_EMPTY) {
        return SUCCESS;  // names no file
    }
    if (nResult != SUCCESS) {
        return nResult;
    }
    // unlink never removes a folder. ENOTDIR: a file stands where the path
    // wants a folder, so there is no such file either.
    if (unlink(baName) == 0 || errno == ENOENT || errno == ENOTDIR) {
        return SUCCESS;
    }
    return FSA_ERASE_FAIL;
}

void FsaPubRenameFile(I32 mediaType, const SRbfRINGBUF *pOldName, const SRbfRINGBUF *pNewName)
{
    (void)mediaType;
    char baOld[FSA_HOST_NAME_SIZE];
    char baNew[FSA_HOST_NAME_SIZE];
    FsaPrvNameToHost(pOldName, baOld, sizeof baOld);
    FsaPrvNameToHost(pNewName, baNew, sizeof baNew);
    DEVFAIL("Routine FsaPubRenameFile() has not bee regression tested");
}
