/*
 * Picks the opcode that pushes or pops a variable, and answers the small type, size, operator and
 * identifier questions the statement compiler asks, keeping no state. Each two-row opcode table is
 * read by TokMscPrvChoose: row 0 when the whole type code is ZULTYPE_COMPLEX_TYPE or more, row 1
 * below it, and the column is the variable's memory space as checked by TokMscPrvSpace. Reference
 * opcodes have one row only, because the reference choosers assert a complex type with the
 * reference bit set. The remaining helpers read a name's bytes through the ring buffer API or
 * compare ids against fixed ranges.
 */
#include "tokopcode.h"

#include "devreport.h"
#include "tokkeywords.h"
#include "zulpublic.h"

// Opcodes by {complex, simple} x {Local, Global, Super}.
static const UI16 gaTokMscPushOps[2][3] = {{TOKOP_PUSHVARCL, TOKOP_PUSHVARCG, TOKOP_PUSHVARCS},
                                           {TOKOP_PUSHVARSL, TOKOP_PUSHVARSG, TOKOP_PUSHVARSS}};
static const UI16 gaTokMscPopOps[2][3] = {{TOKOP_POPVARCL, TOKOP_POPVARCG, TOKOP_POPVARCS},
                                          {TOKOP_POPVARSL, TOKOP_POPVARSG, TOKOP_POPVARSS}};
static const UI16 gaTokMscPushArrOps[2][3] = {{TOKOP_PUSHVARARRCL, TOKOP_PUSHVARARRCG, TOKOP_PUSHVARARRCS},
                                              {TOKOP_PUSHVARARRSL, TOKOP_PUSHVARARRSG, TOKOP_PUSHVARARRSS}};
static const UI16 gaTokMscPopArrOps[2][3] = {{TOKOP_POPVARARRCL, TOKOP_POPVARARRCG, TOKOP_POPVARARRCS},
                                             {TOKOP_POPVARARRSL, TOKOP_POPVARARRSG, TOKOP_POPVARARRSS}};
static const UI16 gaTokMscPushRefOps[3] = {TOKOP_IPUSHVARCL, TOKOP_IPUSHVARCG, TOKOP_IPUSHVARCS};
static const UI16 gaTokMscPopRefOps[3] = {TOKOP_IPOPVARCL, TOKOP_IPOPVARCG, TOKOP_IPOPVARCS};

static UI16 TokMscPrvSpace(const STokVARDEF *pVarDef)
{
    // The space is the table column; a space at or past ZULVARSPACE_NUMOF is reported as a
    // development failure.
    if (pVarDef->mMemSpace >= ZULVARSPACE_NUMOF) {
        DEVFAIL("Unknown mem space type");
    }
    return pVarDef->mMemSpace;
}

static UI16 TokMscPrvChoose(const UI16 aOps[2][3], const STokVARDEF *pVarDef)
{
    // For example, a complex variable in the second space of the table comment (Global) reads
    // aOps[0][1], which for pushes is TOKOP_PUSHVARCG.
    int nKind = pVarDef->mVarType >= ZULTYPE_COMPLEX_TYPE ? 0 : 1;
    return aOps[nKind][TokMscPrvSpace(pVarDef)];
}

static UI16 TokMscPrvChooseRef(const UI16 aOps[3], const STokVARDEF *pVarDef)
{
    // Reference tables have no simple row, so callers must pass a complex type that carries the
    // reference bit; both rules are only asserted.
    DEVASSERT(( (pVarDef->mVarType) >= ZULTYPE_COMPLEX_TYPE ));
    DEVASSERT(( (pVarDef->mVarType) & ZULTYPE_REFTYPE_MASK ));
    return aOps[TokMscPrvSpace(pVarDef)];
}

UI16 TokMscPushOpcode(const STokVARDEF *pVarDef) { return TokMscPrvChoose(gaTokMscPushOps, pVarDef); }
UI16 TokMscPopOpcode(const STokVARDEF *pVarDef) { return TokMscPrvChoose(gaTokMscPopOps, pVarDef); }
UI16 TokMscPushArrOpcode(const STokVARDEF *pVarDef) { return TokMscPrvChoose(gaTokMscPushArrOps, pVarDef); }
UI16 TokMscPopArrOpcode(const STokVARDEF *pVarDef) { return TokMscPrvChoose(gaTokMscPopArrOps, pVarDef); }
UI16 TokMscPushOpcodeRef(const STokVARDEF *pVarDef) { return TokMscPrvChooseRef(gaTokMscPushRefOps, pVarDef); }
UI16 TokMscPopOpcodeRef(const STokVARDEF *pVarDef) { return TokMscPrvChooseRef(gaTokMscPopRefOps, pVarDef); }

UI16 TokMscVarSize(const STokVARDEF *pVarDef)
{
    // The size comes from the whole type code, reference bit included.
    return ZulPubSizeOfInBaseItems(pVarDef->mVarType);
}

UI16 TokMscRefValueSize(const STokVARDEF *pVarDef)
{
    // Removing the reference bit gives the referred-to type; a complex one counts as 1, a simple
    // one as its size in UI16 words.
    UI16 nType = (UI16)(pVarDef->mVarType & ~ZULTYPE_REFTYPE_MASK);
    if (nType >= ZULTYPE_COMPLEX_TYPE) {
        return 1;
    }
    return ZulPubSizeOfInUI16(nType);
}

bool TokMscIsValueInTypeRange(UI16 nVarType, I32 nValue)
{
    (void)nValue; // every 32-bit value fits both 32-bit types
    // Only the two 32-bit types are accepted; nValue is not looked at, and every other type is
    // reported as a development failure.
    if (nVarType == ZULTYPE_ULONG || nVarType == ZULTYPE_SLONG) {
        return true;
    }
    DEVFAIL("Unknown Type");
}

UI16 TokMscTypeFromName(const SRbfRINGBUF *pName)
{
    UI16 nLen = RbfPubGetDataLen(pName);
    if (nLen == 0) {
        return ZULTYPE_EMPTY;
    }
    // The last byte decides: "A$" gives ZULTYPE_STRING and "A" gives ZULTYPE_SLONG; an empty name
    // gives ZULTYPE_EMPTY.
    return RbfPubGetByte(pName, (UI16)(nLen - 1)) == '$' ? ZULTYPE_STRING : ZULTYPE_SLONG;
}

UI16 TokMscTypeFromKeyword(UI16 nKeywordEnum)
{
    switch (nKeywordEnum) {
    // LONG and INTEGER both give ZULTYPE_SLONG; any other keyword gives ZULTYPE_ILLEGAL for
    // callers to test.
    case TOK_KW_LONG:
    case TOK_KW_INTEGER:
        return ZULTYPE_SLONG;
    case TOK_KW_ULONG:
        return ZULTYPE_ULONG;
    case TOK_KW_STRING:
        return ZULTYPE_STRING;
    default:
        return ZULTYPE_ILLEGAL;
    }
}

bool TokMscIsUnaryOperator(I16 nOperatorId)
{
    return nOperatorId >= TOK_OPID_UNARY_FIRST && nOperatorId <= TOK_OPID_UNARY_LAST;
}

bool TokMscIsBinaryOperator(I16 nOperatorId)
{
    return nOperatorId >= TOK_OPID_BINARY_FIRST && nOperatorId <= TOK_OPID_BINARY_LAST;
}

bool TokMscIsEndOfStatement(const STknLINEEXTRACT *pLineExtract)
{
    return RbfPubGetDataLen(&pLineExtract->msToken) == 0 || RbfPubIsEqualCStr(&pLineExtract->msToken, ":");
}

bool TokMscIsToken(const STknLINEEXTRACT *pLineExtract, const char *pText)
{
    return pLineExtract->mnTokenLen != 0 && RbfPubIsEqualCStr(&pLineExtract->msToken, pText);
}

bool TokMscInRoutine(const STokCONTEXT *psContext)
{
    // Position 0 means no routine is open; TokPrsEndRoutine sets it back to 0.
    return psContext->msCurrentRoutine.mnLabelPos != 0;
}

bool TokMscIsIdentChar(UI8 nByte)
{
    return (nByte >= 'a' && nByte <= 'z') || (nByte >= 'A' && nByte <= 'Z') || (nByte >= '0' && nByte <= '9') ||
           nByte == '_' || nByte == '$';
}

bool TokMscIsIdentifier(const SRbfRINGBUF *pName)
{
    UI16 nLen = RbfPubGetDataLen(pName);
    if (nLen == 0) {
        return false;
    }
    UI8 nFirst = RbfPubGetByte(pName, 0);
    // The first byte must be a letter, '_' or '$', while digits are allowed only later: "_x1"
    // passes and "9A" fails.
    bool fLetter = (nFirst >= 'a' && nFirst <= 'z') || (nFirst >= 'A' && nFirst <= 'Z');
    if (!fLetter && nFirst != '_' && nFirst != '$') {
        return false;
    }
    for (UI16 i = 0; i < nLen; i++) {
        if (!TokMscIsIdentChar(RbfPubGetByte(pName, i))) {
            return false;
        }
    }
    return true;
}

UI16 TokMscRoundUpEven(UI16 n)
{
    // An odd value goes up by one, for example 5 gives 6 and 6 stays 6.
    return (UI16)(n + (n & 1));
}

UI16 TokMscBytesToWords(UI16 n)
{
    // Widening to UI32 keeps n + 1 from wrapping, so 0xFFFF gives 0x8000 and 3 gives 2.
    return (UI16)(((UI32)n + 1) >> 1);
}
