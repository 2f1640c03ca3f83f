// Event lookup for ONEVENT and THROWEVENT.

#include "tokevents.h"

#include "devreport.h"
#include "resultcodes.h"

// Reads the next token and looks it up first among the plain events, then among the message
// events. The two outputs are cleared before the read, so any failure leaves a null definition and
// false. *pfMsgEvent is true only when the name was found in the message table.
UI16 TokPrsFindEvent(STokCONTEXT *psContext, const STokSYMBOLICDEF **ppSymbolicDef, bool *pfMsgEvent)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    *ppSymbolicDef = nullptr;
    *pfMsgEvent = false;
    UI16 rc = TknPubGetNextToken(pExtract);
    if (RESULT_IS_FAIL(rc)) {
        return rc;
    }
    if (pExtract->mnTokenLen == 0) {
        return TOK_INCOMPLETE_STATEMENT;
    }
    const STokSYMBOLICDEF *pSymbolicDef = TokExtFindSymbol(pExtract, gaTokEvents);
    if (pSymbolicDef == nullptr) {
        pSymbolicDef = TokExtFindSymbol(pExtract, gaTokMsgEvents);
        *pfMsgEvent = pSymbolicDef != nullptr;
    }
    if (pSymbolicDef == nullptr) {
        return TOK_UNKNOWN_SYMBOL;
    }
    *ppSymbolicDef = pSymbolicDef;
    return SUCCESS;
}

// Plain events take no argument list and get an empty string. Message events index the
// argument-list table by their symbol value.
const char *TokPrsMsgEventArgList(const STokSYMBOLICDEF *pSymbolicDef, bool fMsgEvent)
{
    DEVASSERT(pSymbolicDef);
    if (!fMsgEvent) {
        return "";
    }
    DEVASSERT(pSymbolicDef->mnSymbolValue >= 0);
    DEVASSERT(pSymbolicDef->mnSymbolValue <= (TOK_NUMOF_MSG_EVENTS - 1));
    DEVASSERT(gppTokMsgEventArgLists[pSymbolicDef->mnSymbolValue]);
    return gppTokMsgEventArgLists[pSymbolicDef->mnSymbolValue];
}

const STokSYMBOLICDEF *TokPrsEventTable(void) { return gaTokEvents; }

const STokSYMBOLICDEF *TokPrsMsgEventTable(void) { return gaTokMsgEvents; }

// An index past the message-event count gives nullptr rather than reading beyond the table.
const char *TokPrsMsgEventArgs(UI16 nIndex)
{
    return nIndex < TOK_NUMOF_MSG_EVENTS ? gppTokMsgEventArgLists[nIndex] : nullptr;
}
