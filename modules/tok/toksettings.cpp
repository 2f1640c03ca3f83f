/*
 * Applies the "#SET" compiler settings through the table gaTokCmds, whose last record has id 0.
 * TokCmdFindByName turns the current token into an id, and TokCmdExecute finds the record for that
 * id, checks the value against its inclusive bounds and then calls the record's setter. Each
 * setter writes one field of the context. Most of them keep only the low 16 bits of the value. The
 * two argument setters change one flag bit each.
 */
#include "toksettings.h"

#include "devreport.h"
#include "resultcodes.h"
#include "tokcontext.h"
#include "toksettings_setters.h"

// $1 and $2 take only bit 0 of the value and leave the other flag alone.
static UI16 TokCmdPrvSetArgFlag(STokCONTEXT *psContext, UI16 nFlag, I32 nVal)
{
    // Only bit 0 decides: 3 sets the flag and 2 clears it. The other bits of mnArgFlags are kept.
    if (nVal & 1) {
        psContext->mnArgFlags = (UI16)(psContext->mnArgFlags | nFlag);
    } else {
        psContext->mnArgFlags = (UI16)(psContext->mnArgFlags & ~nFlag);
    }
    return SUCCESS;
}

UI16 TokCmdSetArgSimpleByRef(STokCONTEXT *psContext, I32 nVal)
{
    return TokCmdPrvSetArgFlag(psContext, TOK_ARGFLAG_SIMPLE_BYREF, nVal);
}

UI16 TokCmdSetArgStringByRef(STokCONTEXT *psContext, I32 nVal)
{
    return TokCmdPrvSetArgFlag(psContext, TOK_ARGFLAG_STRING_BYREF, nVal);
}

UI16 TokCmdSetOpStackSize(STokCONTEXT *psContext, I32 nVal)
{
    // The cast keeps the low 16 bits. The table's bounds have already limited the value.
    psContext->mnOpStackSize = (UI16)nVal;
    return SUCCESS;
}

UI16 TokCmdSetConstStackSize(STokCONTEXT *psContext, I32 nVal)
{
    psContext->mnConstStackSize = (UI16)nVal;
    return SUCCESS;
}

UI16 TokCmdSetSimpleGlobalMax(STokCONTEXT *psContext, I32 nVal)
{
    psContext->mnSimpleGlobalMax = (UI16)nVal;
    return SUCCESS;
}

UI16 TokCmdSetComplexGlobalMax(STokCONTEXT *psContext, I32 nVal)
{
    psContext->mnComplexGlobalMax = (UI16)nVal;
    return SUCCESS;
}

UI16 TokCmdSetSimpleLocalMax(STokCONTEXT *psContext, I32 nVal)
{
    psContext->mnSimpleLocalMax = (UI16)nVal;
    return SUCCESS;
}

UI16 TokCmdSetComplexLocalMax(STokCONTEXT *psContext, I32 nVal)
{
    psContext->mnComplexLocalMax = (UI16)nVal;
    return SUCCESS;
}

UI16 TokCmdSetSimpleArrayMax(STokCONTEXT *psContext, I32 nVal)
{
    // The array maximum must be between 2 and 0x7FFF. These are debug checks only; the table's
    // bounds are checked first.
    DEVASSERT(nVal>=2);
    DEVASSERT(nVal<=0x7FFF);
    psContext->mnSimpleArrayMax = (UI16)nVal;
    return SUCCESS;
}

UI16 TokCmdSetComplexArrayMax(STokCONTEXT *psContext, I32 nVal)
{
    DEVASSERT(nVal>=2);
    DEVASSERT(nVal<=0x7FFF);
    psContext->mnComplexArrayMax = (UI16)nVal;
    return SUCCESS;
}

UI16 TokCmdSetCmpifMask(STokCONTEXT *psContext, I32 nVal)
{
    // The whole I32 is stored, with no cast.
    psContext->mnCmpifMask = nVal;
    return SUCCESS;
}

UI16 TokCmdFindByName(STokCONTEXT *psContext, UI16 *pnCmdId)
{
    DEVASSERT(psContext);
    // The scan stops at the record of id 0, so an unknown name ends in
    // TOK_UNKNOWN_TOKENISER_CMDID.
    for (const STokCMDINFO *pCmd = gaTokCmds; pCmd->mnCmdId != 0; pCmd++) {
        if (RbfPubIsEqualCStrNoCase(&psContext->msLineExtract.msToken, pCmd->mpCmdName)) {
            *pnCmdId = pCmd->mnCmdId;
            return SUCCESS;
        }
    }
    return TOK_UNKNOWN_TOKENISER_CMDID;
}

const STokCMDINFO *TokCmdFindById(UI16 nCmdId)
{
    for (const STokCMDINFO *pCmd = gaTokCmds; pCmd->mnCmdId != 0; pCmd++) {
        if (pCmd->mnCmdId == nCmdId) {
            return pCmd;
        }
    }
    return nullptr;
}

UI16 TokCmdExecute(STokCONTEXT *psContext, UI16 nCmdId, I32 nVal)
{
    const STokCMDINFO *pCmd = TokCmdFindById(nCmdId);
    if (pCmd == nullptr) {
        return TOK_UNKNOWN_TOKENISER_CMDID;
    }
    // Both bounds are inclusive, so with bounds 2 and 0x7FFF a value of 1 fails. On a failure the
    // setter is not called.
    if (nVal < pCmd->mnMin || nVal > pCmd->mnMax) {
        return TOK_INVALID_TOKENISER_CMDVAL;
    }
    return pCmd->mSetFunc(psContext, nVal);
}
