#ifndef TKSPUBLIC_H
#define TKSPUBLIC_H

// Reading back the compiled file while it is being written: word positions,
// one instruction at a time, DIM chain walks, a {key, name} table lookup,
// the string literal writer and checks of finished files. The writer and
// every reader share the file's one current position; readers that look
// elsewhere put it back.

#include "coretypes.h"
#include "rbfpublic.h"
#include "fsapublic.h"
#include "tknpublic.h"
#include "mscdecoders.h"
#include "tokcontext.h"

// Byte sink with start and finish hooks; the manager is the sink's context.
struct STksFILEWRITEMNGR;
typedef void (*FTksFILEWRITEHOOK)(STksFILEWRITEMNGR *pMngr);
struct STksFILEWRITEMNGR
{
    PFNMSCBYTESINK mfSink;   // called with the manager as its context
    FTksFILEWRITEHOOK mFuncOnStart;
    FTksFILEWRITEHOOK mFuncOnFinish;
};

// Code of a record buffer smaller than two words (it has no name).
constexpr UI16 TKS_RECORD_BUFFER_TOO_SMALL = 0x5007;
// More records than one chain can hold in a full file: a walk that gets
// this far has met a loop (TKS_PCODEFILE_INVALID).
constexpr UI32 TKS_CHAIN_MAX_RECORDS = 0x8000;

UI16 TksPubGetFilePos(SFsaFILE *psFsaFile);
bool TksPubSetFilePos(SFsaFILE *psFsaFile, UI16 nPos);
// Reads n words at nPos and puts the position back.
UI16 TksPubReadWords(SFsaFILE *psFsaFile, UI16 nPos, PCODE *pBuf, UI16 nWords);
// Reads the instruction at the current position; *pnWords: in capacity,
// out words read. The position ends at the instruction's end.
UI16 TksPubReadPcode(SFsaFILE *psFsaFile, PCODE *pBuf, UI16 *pnWords);
// The same for the instruction at nPos (TKS_FILE_SEEK_ERROR when the
// position cannot be taken).
UI16 TksPubReadPcodeAt(SFsaFILE *psFsaFile, UI16 nPos, PCODE *pBuf, UI16 *pnWords);
// Walks a DIM chain from nHead for the hash: 0 or TKS_VARIABLE_UNKNOWN
// (TKS_PCODEFILE_INVALID for a chain that loops).
UI16 TksPubFindVarDeclare(SFsaFILE *psFsaFile, UI16 nHead, UI16 nSearchHash, STokVARDEF *pVarDef);
const STokKEYNAME *TksPubFindNameInTable(const STokKEYNAME *pTable, const STknLINEEXTRACT *pLineExtract);
bool TksPubIsOpenBracket(const SRbfRINGBUF *pToken);
bool TksPubIsCloseBracket(const SRbfRINGBUF *pToken);
// Decodes a literal (escapes, or hex digits with fHex) into the manager's
// sink or straight into the file; the view loses its quotes.
UI16 TksPubWriteString(STksFILEWRITEMNGR *pMngr, SFsaFILE *psFsaFile, SRbfRINGBUF *pLiteral, UI16 *pnBytes, bool fHex);
UI16 TksPubWriteStringToFile(SFsaFILE *psFsaFile, SRbfRINGBUF *pLiteral, UI16 *pnBytes, bool fHex);

// Checks of finished files.
UI16 TksPubCheckPcodeFile(SFsaFILE *psFsaFile, UI16 *pnGlobalHead);
UI16 TksPubFindGlobalVar(SFsaFILE *psFsaFile, const SRbfRINGBUF *pName, STokVARDEF *pVarDef);
UI16 TksPubCheckNamedPcodeFile(UI32 nMediaType, const SRbfRINGBUF *pName);
UI16 TksPubCheckNamedPcodeFileCStr(UI32 nMediaType, const char *pName);
// pWords starts at a STRCONST's byte-count word.
bool TksPubIsPackedNameEqual(const SRbfRINGBUF *pName, const PCODE *pWords, bool fExact);
UI16 TksPubHexStringToBuffer(UI8 *pBuf, UI16 *pnBytes, SRbfRINGBUF *pLiteral);

void TksPubPreInit(void);
void TksPubPostInit(void);

#endif
