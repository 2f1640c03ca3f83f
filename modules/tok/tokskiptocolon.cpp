#include "tokparsefuncs.h"

#include "resultcodes.h"
#include "tokcontext.h"

// Line helper: takes the tokens of the current statement, leaving the ":"
// that ends it (or the end of the line) for the caller.
UI16 TokPrsSkipToColon(STokCONTEXT *psContext)
{
    STknLINEEXTRACT *pLE = &psContext->msLineExtract;
    for (;;) {
        UI16 nResult = TknPubPeekToken(pLE);
        if (nResult != SUCCESS || pLE->mnTokenLen == 0) {
            return nResult;
        }
        if (pLE->mnTokenLen == 1 && RbfPubIsCharAt(&pLE->msToken, 0, (UI8)':', true)) {
            return SUCCESS;
        }
        TknPubSkipToken(pLE);
    }
}
