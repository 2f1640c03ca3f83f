#ifndef FSAPUBLIC_H
#define FSAPUBLIC_H

#include "coretypes.h"
#include "rbfpublic.h"

// The file store: files by medium and name over host files, read and
// written in items of a size the caller chooses.
//
// A file opened for writing (modes 2 and 3) is held in memory as a whole and
// its writes reach the host file gathered into runs, so seeking, reading back
// and patching cost no host call. The first host failure of a write is kept and
// returned by FsaPubFlush and FsaPubClose, which also report failures that
// show only when the stream is flushed or closed.

#define FSA_OPENMODE_READ       1  // "rb": an existing regular file
#define FSA_OPENMODE_WRITE      2  // "wb": create or empty a regular file, write only
#define FSA_OPENMODE_READWRITE  3  // "wb+": as 2, and read back

#define FSA_MEDIA_FIRST  1
#define FSA_MEDIA_LAST   3

#define FSA_MAX_FILE_SIZE  0x20000u

// Host names up to this size minus one are held (longer ones are refused).
#define FSA_HOST_NAME_SIZE  4096

// Longest file-store name that passes FsaPubCheckFileName.
#define FSA_MAX_STORE_NAME_LEN  23

// One open file; what it holds belongs to the host backing.
typedef struct SFsaFILE SFsaFILE;

extern UI16 gnMutex;

// Handle, or null with the reason in *pResultCode (FSA_FILENAME_EMPTY,
// FSA_FILENAME_TOO_LONG, FSA_FILENAME_INVALID_CHR, MALLOC_FAIL,
// FSA_OPENMODE_NOTALLOWED, FSA_OPEN_FAIL). Every mode opens regular files
// only; anything else at the name (a FIFO, a device, a folder) is FSA_OPEN_FAIL
// and is left as it is.
SFsaFILE *FsaPubOpen(I32 mediaType, const SRbfRINGBUF *pName, UI32 nOpenMode, UI32 nSizeHint,
                     UI16 *pResultCode);
// Closes and frees the file and clears the caller's handle. SUCCESS, or the
// failure of a write that the host refused (also at this final flush).
UI16 FsaPubClose(SFsaFILE **ppFile);
// Pushes buffered bytes to the host; SUCCESS or the first write failure.
UI16 FsaPubFlush(SFsaFILE *pFile);
// The first write failure kept by the handle, SUCCESS while none.
UI16 FsaPubGetError(const SFsaFILE *pFile);

// Numbers of whole items; 0 on any failure.
UI16 FsaPubRead(SFsaFILE *pFile, void *pBuf, UI16 nCount, UI16 nItemSize);
UI16 FsaPubWrite(SFsaFILE *pFile, const void *pBuf, UI16 nCount, UI16 nItemSize);
// Writes nCount items of 0xFF bytes.
UI16 FsaPubWriteErased(SFsaFILE *pFile, UI16 nCount, UI16 nItemSize);

// Byte offset from the start; true when set.
bool FsaPubSeek(SFsaFILE *pFile, I32 nOffset);
// True when the position was stored; false when the host cannot tell it.
bool FsaPubTell(SFsaFILE *pFile, UI32 *pnPosition);

UI32 FsaPubGetMaxFileSize(I32 mediaType);
// Size of the host file on disk; 0 when it cannot be read.
UI32 FsaPubGetFileSize(SFsaFILE *pFile);

// True when the name is a regular file that opens for reading.
bool FsaPubFileExists(I32 mediaType, const SRbfRINGBUF *pName);
bool FsaPubFileExistsCStr(I32 mediaType, const char *pName);
// SUCCESS when removed or missing; FSA_ERASE_FAIL otherwise. Never a folder.
UI16 FsaPubDeleteFile(I32 mediaType, const SRbfRINGBUF *pName);
// Not offered by the host backing: reports and ends the program.
[[noreturn]] void FsaPubRenameFile(I32 mediaType, const SRbfRINGBUF *pOldName,
                                   const SRbfRINGBUF *pNewName);
// The nIndex-th (from 1) entry of the current folder whose name holds the
// pattern (letters caseless); at most *pnLen characters and a NUL go into
// pOutBuf (which holds *pnLen + 1 bytes); *pnLen becomes the number copied.
bool FsaPubFindFile(I32 mediaType, UI16 nIndex, const SRbfRINGBUF *pPattern, char *pOutBuf,
                    UI16 *pnLen);
// Address of byte nOffset in a memory copy of a file open for reading on
// medium 1, with *pnSize the whole file's size; null and 0xFFFFFFFF else.
const UI8 *FsaPubMapToPhysicalAddress(SFsaFILE *pFile, UI32 nOffset, UI32 *pnSize);
UI16 FsaPubCheckFileName(const SRbfRINGBUF *pName);

void FsaPubMutexTake(void);
void FsaPubMutexGive(void);

UI16 FsaPubPreInit(void);
UI16 FsaPubPostInit(void);
bool FsaPubShutdownHook(void *pCookie);

#endif
