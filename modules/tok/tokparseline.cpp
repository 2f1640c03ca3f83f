#include "tokparsefuncs.h"

#include "resultcodes.h"
#include "tokcontext.h"

// Line helper shared by the statement handlers and the line compiler.

// Takes every token left on the line; the tokeniser's failure is returned.
UI16 TokPrsSkipRestOfLine(STokCONTEXT *psContext)
{
    for (;;) {
        UI16 nResult = TknPubGetNextToken(&psContext->msLineExtract);
        if (nResult != SUCCESS || psContext->msLineExtract.mnTokenLen == 0) {
            return nResult;
        }
    }
}
