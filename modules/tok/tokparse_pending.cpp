#include "tokparsefuncs.h"

#include "resultcodes.h"
#include "tokcontext.h"

// Statements of the language proper are not compiled yet: each answers
// NOT_IMPLEMENTED so that a script using them fails instead of compiling to
// nothing. A handler leaves this file when its real one lands.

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
