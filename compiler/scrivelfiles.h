#ifndef SCRIVELFILES_H
#define SCRIVELFILES_H

// File rules shared by the compile driver and the command-line program:
// how a path splits into folder, base name and extension, and which files
// a failed run may remove.

#include <sys/types.h>

#include <cstddef>

// Views into a path: the folder with its final "/", the base name, and the
// extension from the last "." of the last component (dot included). Any of
// them may be empty; together they are the whole path.
struct SPathParts {
    const char *mpFolder;
    size_t mnFolderLen;
    const char *mpBase;
    size_t mnBaseLen;
    const char *mpExt;
    size_t mnExtLen;
};

SPathParts SplitPath(const char *pPath);

// Which file a name stood for at one moment.
struct SFileId {
    bool mfValid;
    dev_t mnDevice;
    ino_t mnInode;
};

// The identity of the open descriptor's file; invalid when it cannot be had.
SFileId FileIdOfDescriptor(int fd);
// The identity of the file the name leads to (links followed), if any.
SFileId FileIdOfName(const char *pName);
bool SameFile(const SFileId &a, const SFileId &b);

// Removes pName only while it is still the regular file sKnown (one this
// run created, or one it found there and means to remove); a link, a
// folder, a device or any other file put there meanwhile is never removed.
// True when it was removed.
bool RemoveRegularFileIfSame(const char *pName, const SFileId &sKnown);

// Follows symbolic links from pName to the name they end at, which goes to
// pTarget (nSize bytes); that name need not exist, and *pfExists tells
// whether it does. False when no such name can be had (a loop of links, a
// name the file system refuses, a folder that cannot be searched).
bool FollowLinks(const char *pName, char *pTarget, size_t nSize, bool *pfExists);

// True when a new file can be made under pName, where nothing stands now:
// one is made and removed again at once, so that a name the file system
// refuses is found before any work is done.
bool NameTakesNewFile(const char *pName);

// Creates a new empty file in the folder of pBeside, with the permissions
// a new file would get there (or those of pBeside when it exists, its
// set-id bits dropped), for
// writing output that is renamed over pBeside once it is complete. The
// name goes to pTempName (nSize bytes); false when none could be made.
bool CreateTempFileBeside(const char *pBeside, char *pTempName, size_t nSize, SFileId *psCreated);

#endif
