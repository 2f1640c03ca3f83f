// The signature reader: a routine's argument letters and addresses, read
// back from a compiled file whose argument records each carry a name
// constant in front of their DIM record.
#include "tokassign.h"

#include "devreport.h"
#include "resultcodes.h"
#include "tkspublic.h"
#include "zultypes.h"

// Reads the record at the file's position into the request's buffer.
static UI16 TokPrcReadSignatureRecord(STokSIGNATUREREQUEST *pGenArg)
{
    pGenArg->nReadLen = TOK_RECORD_BUF_WORDS;
    return TksPubReadPcode(pGenArg->psFsaFile, pGenArg->pPCode, &pGenArg->nReadLen);
}

// Appends a letter and its address; the letters stay NUL-terminated.
static UI16 TokPrcAddSignatureValue(STokSIGNATUREREQUEST *pGenArg, UI16 nType, UI16 nAddress)
{
    UI16 nResult = TokPubTypeToLetter(nType, &pGenArg->pChArg[pGenArg->nArgCount]);
    pGenArg->pArgAddr[pGenArg->nArgCount] = nAddress;
    pGenArg->pChArg[++pGenArg->nArgCount] = 0;
    return nResult;
}

UI16 TokPrcReadRoutineSignature(STokSIGNATUREREQUEST *pGenArg)
{
    const STokCODELABELINFO *pInfo = pGenArg->pCodeLabelInfo;
    pGenArg->pChArg[0] = 0;
    pGenArg->nArgCount = 0;
    if (!TksPubSetFilePos(pGenArg->psFsaFile, pInfo->mLabelOffset)) {
        return TOK_FILE_SEEK_ERROR;
    }
    UI16 nResult = TokPrcReadSignatureRecord(pGenArg);
    if (!RESULT_IS_FAIL(nResult) && pInfo->eType == ETOK_LABEL_TYPE_FUNCTION) {
        nResult = TokPrcAddSignatureValue(pGenArg, pGenArg->pPCode[TOK_LBL_IDX_RET_TYPE], 0);
    }
    for (UI16 i = 0; i < pInfo->mNumArgs && !RESULT_IS_FAIL(nResult); i++) {
        nResult = TokPrcReadSignatureRecord(pGenArg);
        if (RESULT_IS_FAIL(nResult)) {
            break;
        }
        DEVASSERT(((UI16)( (pGenArg->pPCode[0]) & 0xFF ))==251);
        nResult = TokPrcReadSignatureRecord(pGenArg);
        if (RESULT_IS_FAIL(nResult)) {
            break;
        }
        DEVASSERT(((UI16)( (pGenArg->pPCode[0]) & 0xFF ))==128);
        DEVASSERT(pGenArg->pPCode[5]==1);
        DEVASSERT(((pGenArg->pPCode[4])&0xFF)!=ZULTYPE_EMPTY);
        nResult = TokPrcAddSignatureValue(pGenArg, pGenArg->pPCode[TOK_DIM_IDX_TYPE] & 0xFF,
                                          pGenArg->pPCode[TOK_DIM_IDX_ADDRESS]);
    }
    return nResult;
}
