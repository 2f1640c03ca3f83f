#ifndef TOKCONTEXT_H
#define TOKCONTEXT_H

// The state of one compile and the public face of the line compiler.
// The compiled file being written is the compiler's symbol store: records
// are linked into chains by word positions and found again by reading back.

#include "coretypes.h"
#include "rbfpublic.h"
#include "fsapublic.h"
#include "tknpublic.h"
#include "tokformat.h"

struct STokRSRVDKEY; // keyword record, defined with the keyword tables
struct STokLOOKUPINDEX; // name index over the chains, defined with the lookups

constexpr UI32 TOK_CONTEXT_MAGIC = 0x12345678;

// Head of a chain of DIM records in the compiled file.
struct STokVARCHAIN
{
    UI16 mnFirst;     // position of the first record, 0xFFFF: empty chain
    UI16 mnLastLink;  // position of the last record's link word, 0xFFFF: empty
};

// What a DIM record holds, plus the space the lookup found it in.
struct STokVARDEF
{
    UI16 mMemSpace;    // 0 Local, 1 Global, 2 Super
    UI16 mAddress;     // word offset in its memory block
    UI16 mVarType;     // value type, 0x80 added for a reference
    UI16 mArrayLength; // 1 for a scalar
};

// What a SUB or FUNCTION record holds.
enum ETokLABELTYPE : UI32
{
    ETOK_LABEL_TYPE_SUB = 0,
    ETOK_LABEL_TYPE_FUNCTION = 1,
};
struct STokCODELABELINFO
{
    ETokLABELTYPE eType;
    UI16 mLabelOffset; // position of the record
    UI16 mNumArgs;
    UI16 mRetType;     // FUNCTION only
};

// A {key, name} table record: key = length << 8 | upper-cased first byte
// (the token key; only its low 16 bits are compared). Groups of equal keys
// stand together and a record with key 0 ends the table.
struct STokKEYNAME
{
    UI32 mnKey;
    const char *mpName;
};

// Argument-type letters of routine signatures.
constexpr char TOK_ARGLETTER_ULONG = 'C';
constexpr char TOK_ARGLETTER_SLONG = 'D';
constexpr char TOK_ARGLETTER_STRING = 'E';

// Block-nesting stack: 16 open blocks at most, innermost at mTos.
constexpr I16 TOK_NEST_DEPTH = 16;
enum ETokBLOCKTYPE : UI16
{
    ETOK_BLOCK_IF = 1,
    ETOK_BLOCK_WHILE = 2,
    ETOK_BLOCK_DO = 3,
    ETOK_BLOCK_FOR = 4,
    ETOK_BLOCK_SELECT = 5,
    ETOK_BLOCK_SELECT_START = 6,
    ETOK_BLOCK_CASE = 7,
    ETOK_BLOCK_CASE_ELSE = 8,
};
struct STokBLOCKINFO
{
    UI16 mInfo;        // bits 0-3 block type, bits 8-15 value type of a SELECT
    UI16 mCodeOffset;  // a word position whose meaning depends on the type
};
struct STokNEST
{
    STokBLOCKINFO maBlockInfo[TOK_NEST_DEPTH];
    I16 mTos;          // -1 when no block is open
};

// Global names declared so far with their Search Hash; new nodes in front.
// One block per node: the name's bytes follow the header, NUL-terminated.
struct STokNAMECACHE
{
    STokNAMECACHE *mpNext;
    STokNAMECACHE *mpNextInSlot; // the next node of its slot in the name set
    UI16 mnSearchHash;
    char maName[1];
};
// The same nodes by Search Hash, beside the list, so that a declaration
// finds the names with its hash without walking every global name.
struct STokNAMESET
{
    STokNAMECACHE **mpSlots;     // NULL before the first node
    UI32 mnCapacity;             // slots, a power of two
    UI32 mnCount;                // nodes
};

// The routine being compiled.
struct STokCURROUTINE
{
    UI16 mnLabelPos;   // position of its record, 0 outside every routine
    UI16 meRetType;    // FUNCTION return type, ZULTYPE_ILLEGAL for a SUB
};

// Setting defaults (every compile starts from them).
constexpr UI16 TOK_DEFAULT_ARG_FLAGS = 2;        // $1 = 0, $2 = 1
constexpr UI16 TOK_DEFAULT_OPSTACK = 32;         // $3
constexpr UI16 TOK_DEFAULT_CONSTSTACK = 8;       // $4
constexpr UI16 TOK_DEFAULT_SIMPLE_GLOBAL = 1024; // $5
constexpr UI16 TOK_DEFAULT_COMPLEX_GLOBAL = 1024;// $6
constexpr UI16 TOK_DEFAULT_SIMPLE_LOCAL = 32;    // $7
constexpr UI16 TOK_DEFAULT_COMPLEX_LOCAL = 32;   // $8
constexpr UI16 TOK_DEFAULT_SIMPLE_ARRAY = 256;   // $9
constexpr UI16 TOK_DEFAULT_COMPLEX_ARRAY = 256;  // $10
constexpr I32 TOK_DEFAULT_CMPIF_MASK = 0;        // $cmpif
// Bits of mnArgFlags.
constexpr UI16 TOK_ARGFLAG_SIMPLE_BYREF = 0x0001;
constexpr UI16 TOK_ARGFLAG_STRING_BYREF = 0x0002;

// One compile. Allocated zeroed by TokPubOpen, freed by TokPubClose.
struct STokCONTEXT
{
    UI32 mnMagicNumber;             // TOK_CONTEXT_MAGIC while alive
    const STokKEYNAME *mpAtCmdWords;
    SFsaFILE *mpFile;               // the compiled file, read and written
    UI16 mnPcodeWords;              // words written: position of the next one
    UI16 mnPcodeMaxWords;           // capacity
    UI32 mnMediaType;
    UI16 mnFirstLabel;              // first SUB/FUNCTION record, 0xFFFF: none
    UI16 mnLastLabelLink;           // link word of the last one, 0xFFFF: none
    STokCURROUTINE msCurrentRoutine;
    STokVARCHAIN msGlobalVars;
    STokVARCHAIN msLocalVars;
    STokVARCHAIN *mpVarChain;       // the chain a new DIM record joins
    UI16 mnSimpleGlobalSize;        // UI16 units
    UI16 mnSimpleLocalSize;
    UI16 mnComplexGlobalSize;       // items
    UI16 mnComplexLocalSize;
    UI16 mnOpStackSize;             // $3
    UI16 mnConstStackSize;          // $4
    UI16 mnSimpleGlobalMax;         // $5
    UI16 mnComplexGlobalMax;        // $6
    UI16 mnSimpleLocalMax;          // $7
    UI16 mnComplexLocalMax;         // $8
    UI16 mnSimpleArrayMax;          // $9
    UI16 mnComplexArrayMax;         // $10
    I32 mnCmpifMask;                // $cmpif
    UI16 mnArgFlags;                // bit 0 $1, bit 1 $2
    STknLINEEXTRACT msLineExtract;  // the line being compiled
    STokNEST *mpNest;
    STokNAMECACHE *mpNameCache;
    STokNAMESET msNameSet;          // mpNameCache's nodes by hash
    STokLOOKUPINDEX *mpLookupIndex; // NULL: lookups walk the file
};

// Answer of TokPubGetRoutineInfo.
enum ETokROUTINEKIND : UI32
{
    ETOK_ROUTINE_USER_SUB = 1,
    ETOK_ROUTINE_USER_FUNCTION = 2,
    ETOK_ROUTINE_BUILTIN_SUB = 3,
    ETOK_ROUTINE_BUILTIN_FUNCTION = 4,
};
struct STokROUTINEINFO
{
    ETokROUTINEKIND meKind;
    union
    {
        const STokRSRVDKEY *mpRsrvdKey;
        STokCODELABELINFO msCodeLabelInfo;
    } u;
};

// Opens a context and its compiled file (mode 3), writes HEADER and, for a
// non-empty name, SCRIPTNAME. On failure nothing is left and *ppTokContext
// is NULL.
UI16 TokPubOpen(UI32 nMediaType, const SRbfRINGBUF *pOutFileName, const char *pFactoryDefault,
                UI32 maxPCodeSize, const STokKEYNAME *pAtCmdWords, STokCONTEXT **ppTokContext);
// The same, but the file is created under pHostName (a temporary name the
// caller renames later) while SCRIPTNAME still records pOutFileName.
UI16 TokPubOpenAs(UI32 nMediaType, const SRbfRINGBUF *pHostName, const SRbfRINGBUF *pOutFileName,
                  const char *pFactoryDefault, UI32 maxPCodeSize, const STokKEYNAME *pAtCmdWords,
                  STokCONTEXT **ppTokContext);
// Compiles one preprocessed line.
UI16 TokPubCompileLine(STokCONTEXT *psContext, SRbfRINGBUF *pLine); // pLine outlives the call
// SUCCESS, TOK_CANNOT_END_IN_ROUTINE_BLOCK or TOK_OPEN_CODE_BLOCK.
UI16 TokPubCheckEnd(STokCONTEXT *psContext);
// Writes the end words, patches the header, closes the file and frees
// everything; *ppTokContext is NULL afterwards in every case. The result
// also reports a file that could not be flushed or closed.
UI16 TokPubClose(STokCONTEXT **ppTokContext, bool fInvalidate);

// Takes the next token: SUCCESS when it is exactly cChar, else nFailCode.
UI16 TokPubExpectChar(STknLINEEXTRACT *pLineExtract, char cChar, UI16 nFailCode);
UI16 TokPubLetterToType(char cLetter, UI16 *pType);
UI16 TokPubTypeToLetter(UI16 nType, char *pLetter);

UI16 TokPubGetRoutineInfo(SFsaFILE *psFsaFile, STknLINEEXTRACT *pLineExtract, STokROUTINEINFO *psRoutineInfo);
// Letters of a user routine's signature (return type first for a FUNCTION)
// and the argument addresses; pChArg needs mNumArgs + 2 bytes.
UI16 TokPubGetRoutineArgs(SFsaFILE *psFsaFile, const STokCODELABELINFO *pCodeLabelInfo, char *pChArg,
                          UI16 *pArgAddr);

void TokPubPreInit(void);
void TokPubPostInit(void);

// Steps of opening and closing, usable on their own.
UI16 TokMscResetContext(STokCONTEXT *psContext, UI32 nMediaType, UI32 maxPCodeSize);
UI16 TokMscStartPcodeFile(STokCONTEXT *psContext, const SRbfRINGBUF *pName);
UI16 TokMscFinishPcodeFile(STokCONTEXT *psContext, bool fInvalidate);

// #SET and #CMPIF lines, after "#" and the word.
UI16 TokPubParseSet(STokCONTEXT *psContext);
UI16 TokPubParseCmpif(STokCONTEXT *psContext, I32 *pnConstValue);

// Name cache lifecycle (the context owns the list).
UI16 TokPrsV2NameCacheInit(STokCONTEXT *psContext);
UI16 TokPrsNameCacheFree(STokCONTEXT *psContext);
UI16 TokPrsNameCacheClose(STokCONTEXT *psContext);

#endif
