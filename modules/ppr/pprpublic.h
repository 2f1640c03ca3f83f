#ifndef PPRPUBLIC_H
#define PPRPUBLIC_H

// Preprocessor: absorbs #DEFINE/#UNDEF, #SUPERDEF/#UNSUP, #MACRO/#UNMAC and
// #INCLUDE lines and replaces defined names, token by token, in every other
// line before the line compiler sees it.

#include "coretypes.h"
#include "rbfpublic.h"

// Directive groups of the command mask given to PprPubOpen.
constexpr UI16 PPR_CMD_DEFINE = 0x0001;   // #DEFINE, #UNDEF
constexpr UI16 PPR_CMD_SUPERDEF = 0x0002; // #SUPERDEF, #UNSUP
constexpr UI16 PPR_CMD_MACRO = 0x0004;    // #MACRO, #UNMAC
constexpr UI16 PPR_CMD_INCLUDE = 0x0008;  // #INCLUDE
// What the compiler opens with: everything but SUPERDEF (13).
constexpr UI16 PPR_CMD_COMPILER = PPR_CMD_DEFINE | PPR_CMD_MACRO | PPR_CMD_INCLUDE;

// Define types: which list a definition lives in.
constexpr UI16 PPR_DEFTYPE_DEFINE = 0;
constexpr UI16 PPR_DEFTYPE_SUPERDEF = 1;
constexpr UI16 PPR_DEFTYPE_MACRO = 2;

constexpr UI32 PPR_MAGIC = 0x12345678;
constexpr UI16 PPR_BUF_SIZE = 1024;       // bytes one pass may write
constexpr UI16 PPR_BUF_ALLOC = 1032;      // block size, room for the NUL
// A line that still changes after this many passes refers to itself.
constexpr UI16 PPR_MAX_PASSES = 32;

// One definition; each list keeps definition order.
struct SPprDEFINE
{
    SPprDEFINE *mpNext;
    char *mpDefName;   // NUL-terminated copy
    char *mpDefValue;  // NUL-terminated copy, possibly empty
};

// Called for #INCLUDE with the token after the word (quotes included).
// Returns PPR_ABSORBED_COMMAND when the file is now current, else
// PPR_INCLUDE_FILE_MISSING; the preprocessor hands the code back unchanged.
typedef UI16 (*FPprIncludeHook)(const SRbfRINGBUF *pFileName);

struct SPprMANAGER
{
    UI16 mnCommands;
    UI32 mnMagic;
    SPprDEFINE *mpDefines;
    SPprDEFINE *mpSuperDefs;
    SPprDEFINE *mpMacros;
    UI8 *mpExpandBuf[2];
    UI16 mnBufSize;
    SRbfRINGBUF msLine;
    FPprIncludeHook mfIncludeHook; // NULL: every #INCLUDE is a missing file
};

// A new manager for the enabled groups (1..0xF); NULL when memory runs out.
SPprMANAGER *PprPubOpen(UI16 nCommands);
// Frees everything and clears the owner's pointer; NULL is ignored.
void PprPubClose(SPprMANAGER **ppManager);
// Sets the #INCLUDE handler (the compile driver passes its IncludeFileHook).
void PprPubSetIncludeHook(SPprMANAGER *pManager, FPprIncludeHook fHook);

// Processes one line. *pOutLine is the line to compile: the input itself or
// a view of an expansion buffer, valid until the next call. Returns
// PPR_ABSORBED_COMMAND for a consumed directive line.
UI16 PprPubProcessLine(SPprMANAGER *pManager, const SRbfRINGBUF *pInLine, SRbfRINGBUF *pOutLine);
// The same for a NUL-terminated line; *ppOutLine is NUL-terminated text.
UI16 PprPubProcessCLine(SPprMANAGER *pManager, const char *pLine, const char **ppOutLine);

// Adds or removes a definition in the list of its type (names match exactly).
UI16 PprPubAddDefine(SPprMANAGER *pManager, UI16 nDefType, const SRbfRINGBUF *pName, const SRbfRINGBUF *pValue);
UI16 PprPubRemoveDefine(SPprMANAGER *pManager, UI16 nDefType, const SRbfRINGBUF *pName);

void PprPubClearAll(SPprMANAGER *pManager);
UI16 PprPubClearDefines(SPprMANAGER *pManager);
SPprDEFINE *PprPubNextDefine(SPprMANAGER *pManager, SPprDEFINE *pNode);

UI16 PprPubPreInit(void);
UI16 PprPubPostInit(void);

#endif
