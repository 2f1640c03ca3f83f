// Constant folding and the operator-to-opcode map of the expression compiler.

#include "tokexpr.h"
#include "tokkeywords.h"
#include "resultcodes.h"

UI16 TokExpOperatorToPcode(I16 nOperatorId)
{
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
    case 0: r = (a == 0) ? 1u : 0u; break;
    case 1: r = ~a; break;
    case 2: r = 0u - a; break;
    case 3: r = a; break;
    case 4: r = a * b; break;
    case 5:
        if (b == 0) {
            return TOK_DIVIDE_BY_0_IN_CONST_EXPR;
        }
        r = (nRight == -1) ? (0u - a) : (UI32)(nLeft / nRight);
        break;
    case 6:
        if (b == 0) {
            return TOK_DIVIDE_BY_0_IN_CONST_EXPR;
        }
        r = (nRight == -1) ? 0u : (UI32)(nLeft % nRight);
        break;
    case 7: r = a + b; break;
    case 8: r = a - b; break;
    case 9: r = a << (b & 31u); break;
    case 10: r = (UI32)(nLeft >> (b & 31u)); break; // sign-filling
    case 11: r = (nLeft < nRight) ? 1u : 0u; break;
    case 12: r = (nLeft <= nRight) ? 1u : 0u; break;
    case 13: r = (nLeft > nRight) ? 1u : 0u; break;
    case 14: r = (nLeft >= nRight) ? 1u : 0u; break;
    case 15: r = (nLeft == nRight) ? 1u : 0u; break;
    case 16: r = (nLeft != nRight) ? 1u : 0u; break;
    case 17: r = a & b; break;
    case 18: r = a ^ b; break;
    case 19: r = a | b; break;
    case 20: r = (a != 0 && b != 0) ? 1u : 0u; break;
    case 21: r = ((a != 0) != (b != 0)) ? 1u : 0u; break;
    case 22: r = (a != 0 || b != 0) ? 1u : 0u; break;
    default: return TOK_UNEXPECTED_OPERATOR_IN_EXPR;
    }
    *pnResult = (I32)r;
    return SUCCESS;
}
