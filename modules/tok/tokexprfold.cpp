// Constant folding and the operator-to-opcode map of the expression compiler.

#include "tokexpr.h"
#include "tokkeywords.h"
#include "resultcodes.h"

UI16 TokExpOperatorToPcode(I16 nOperatorId)
{
    // Any id below 0 or above TOK_OPID_CLOSE_BRACKET gives 0xFFFF, so a caller can test the result
    // before writing it as an opcode.
    if (nOperatorId < 0 || nOperatorId > TOK_OPID_CLOSE_BRACKET) {
        return 0xFFFF;
    }
    return gaTokOperators[nOperatorId].mnOpcode;
}

// Unsigned arithmetic wraps without undefined behaviour; the signed reading
// is taken only where the operation is defined for every pair (division and
// remainder step around INT_MIN / -1 by hand).
UI16 TokExpFoldOperator(I16 nOperatorId, I32 nLeft, I32 nRight, I32 *pnResult)
{
    const UI32 a = (UI32)nLeft;
    const UI32 b = (UI32)nRight;
    UI32 r = 0;
    switch (nOperatorId) {
    case TOK_OPID_NOT: r = (a == 0) ? 1u : 0u; break;
    case TOK_OPID_COMPLEMENT: r = ~a; break;
    case TOK_OPID_NEGATE: r = 0u - a; break;
    case TOK_OPID_POSITIVE: r = a; break;
    case TOK_OPID_MUL: r = a * b; break;
    case TOK_OPID_DIV:
        if (b == 0) {
            return TOK_DIVIDE_BY_0_IN_CONST_EXPR;
        }
        // Negating by wrap-around keeps INT_MIN / -1 from overflowing: it gives INT_MIN. Other
        // quotients truncate toward zero, so -7 / 2 is -3.
        r = (nRight == -1) ? (0u - a) : (UI32)(nLeft / nRight);
        break;
    case TOK_OPID_MOD:
        if (b == 0) {
            return TOK_DIVIDE_BY_0_IN_CONST_EXPR;
        }
        // Any value modulo -1 is 0, which avoids the INT_MIN % -1 overflow. Otherwise the sign
        // follows the left operand, so -7 % 2 is -1.
        r = (nRight == -1) ? 0u : (UI32)(nLeft % nRight);
        break;
    case TOK_OPID_ADD: r = a + b; break;
    case TOK_OPID_SUBTRACT: r = a - b; break;
    // Only the low five bits of the count are used, so a count of 33 shifts by 1.
    case TOK_OPID_SHIFTLEFT: r = a << (b & 31u); break;
    // The count is masked the same way, so -8 >> 33 gives -4.
    case TOK_OPID_SHIFTRIGHT: r = (UI32)(nLeft >> (b & 31u)); break; // sign-filling
    // Comparisons take the signed reading: -1 < 1 gives 1, even though -1 as UI32 is the largest
    // value.
    case TOK_OPID_LT: r = (nLeft < nRight) ? 1u : 0u; break;
    case TOK_OPID_LE: r = (nLeft <= nRight) ? 1u : 0u; break;
    case TOK_OPID_GT: r = (nLeft > nRight) ? 1u : 0u; break;
    case TOK_OPID_GE: r = (nLeft >= nRight) ? 1u : 0u; break;
    case TOK_OPID_EQ: r = (nLeft == nRight) ? 1u : 0u; break;
    case TOK_OPID_NOTEQ: r = (nLeft != nRight) ? 1u : 0u; break;
    case TOK_OPID_BITSAND: r = a & b; break;
    case TOK_OPID_BITSXOR: r = a ^ b; break;
    case TOK_OPID_BITSOR: r = a | b; break;
    // The logical operators test only for nonzero and give 0 or 1. For example, 2 && 4 is 1, while
    // 2 & 4 is 0.
    case TOK_OPID_LOGICALAND: r = (a != 0 && b != 0) ? 1u : 0u; break;
    case TOK_OPID_LOGICALXOR: r = ((a != 0) != (b != 0)) ? 1u : 0u; break;
    case TOK_OPID_LOGICALOR: r = (a != 0 || b != 0) ? 1u : 0u; break;
    // Ids with no case here, such as TOK_OPID_CLOSE_BRACKET, fail before *pnResult is written.
    default: return TOK_UNEXPECTED_OPERATOR_IN_EXPR;
    }
    *pnResult = (I32)r;
    return SUCCESS;
}
