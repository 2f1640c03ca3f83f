#include "tokparsefuncs.h"

#include "resultcodes.h"
#include "tokcontext.h"

// Line helpers shared by the statement handlers. Handlers that are not
// built yet answer NOT_IMPLEMENTED from here until their real ones land.

UI16 TokPrsSkipRestOfLine(STokCONTEXT *psContext)
{
    for (;;) {
        UI16 nResult = TknPubGetNextToken(&psContext->msLineExtract);
        if (nResult != SUCCESS || psContext->msLineExtract.mnTokenLen == 0) {
            return nResult;
        }
    }
}

UI16 TokPrsSkipToColon(STokCONTEXT *psContext)
{
    STknLINEEXTRACT *pExtract = &psContext->msLineExtract;
    for (;;) {
        UI16 nResult = TknPubPeekToken(pExtract);
        if (nResult != SUCCESS || pExtract->mnTokenLen == 0 || RbfPubIsEqualCStr(&pExtract->msToken, ":")) {
            return nResult;
        }
        TknPubSkipToken(pExtract);
    }
}
