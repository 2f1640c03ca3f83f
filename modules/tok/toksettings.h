#ifndef TOKSETTINGS_H
#define TOKSETTINGS_H

// Compiler settings that a script changes with "#SET <setting>, <value>".

#include "coretypes.h"

struct STokCONTEXT;

typedef UI16 (*FTokCmdSetFunc)(STokCONTEXT *psContext, I32 nVal);

struct STokCMDINFO
{
    UI16 mnCmdId;          // 1..11; 0 ends the table
    const char *mpCmdName;
    I32 mnMin;
    I32 mnMax;
    FTokCmdSetFunc mSetFunc;
};

constexpr UI16 TOK_NUMOF_CMDS = 11;

// The eleven settings followed by a record of id 0.
extern const STokCMDINFO gaTokCmds[TOK_NUMOF_CMDS + 1];

// Finds the setting named by the current token of the context's line
// extract, without letter case; TOK_UNKNOWN_TOKENISER_CMDID when none.
UI16 TokCmdFindByName(STokCONTEXT *psContext, UI16 *pnCmdId);
// The setting's record, or NULL.
const STokCMDINFO *TokCmdFindById(UI16 nCmdId);
// Range check, then the setter; nothing changes on a failure.
UI16 TokCmdExecute(STokCONTEXT *psContext, UI16 nCmdId, I32 nVal);

#endif
