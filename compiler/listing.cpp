// Lists a compiled file word by word: each instruction with its mnemonic
// and context, each operand with its value and, inside records, its field
// name. A header whose language hash differs from ours stops the listing.
#include <cstdio>

#include "listing.h"
#include "resultcodes.h"
#include "tokformat.h"
#include "zugpublic.h"
#include "zulpublic.h"

namespace {

const char *const LIST_STARS = "**************************************************************";
const char *const LIST_PREFIX = "      ;";

// Reads one little-endian word; false at the end of the file (an odd last
// byte is no word).
bool ReadWord(FILE *pFile, UI16 *pnWord)
{
    UI8 ab[2];
    if (fread(ab, 1, 2, pFile) != 2) {
        return false;
    }
    *pnWord = (UI16)(ab[0] | (ab[1] << 8));
    return true;
}

char Printable(UI8 c, char cOther)
{
    return (c >= 32 && c <= 126) ? (char)c : cOther;
}

// Field names of the records and of the few instructions whose operands
// carry a meaning of their own; indexed by operand.
const char *const gaDimFields[] = {
    "Offset To Next Var", "Search Hash", "Address Offset into memory block", nullptr, "Array Length",
};
const char *const gaSubFields[] = {
    "Offset To Next Label", "Search Hash",       "Num of Args",
    "Code Start Offset",    "Simple Local Block", "Complex Local Block",
};
const char *const gaStdSimplFields[] = {"Width Field", "Format 1=Dec,2=Hex,3=Oct,4=Bin"};
const char *const gaStdStringFields[] = {"Width Field"};
const char *const gaHeaderFields[] = {
    "Version",
    "Pcode File Size",
    "Simple Global Block",
    "Complex Global Block",
    "First Var DECLARE offset",
    "First Label offset",
    "Language Hash word[0]",
    "Language Hash word[1]",
};

template <size_t N>
void PrintField(FILE *pOut, const char *const (&aFields)[N], UI16 nIndex)
{
    if (nIndex < N && aFields[nIndex] != nullptr) {
        fprintf(pOut, "%s%s", LIST_PREFIX, aFields[nIndex]);
    }
}

} // namespace

bool AnnotatePcodeField(FILE *pOut, UI16 nWord, UI16 nValue, UI16 nIndex)
{
    UI16 nOpcode = TokFmtOpcode(nWord);
    switch (nOpcode) {
    case TOKOP_DIM:
        if (nIndex == 3) {
            fprintf(pOut, "%sVariable type : %s", LIST_PREFIX, VarTypeName(nValue));
        } else {
            PrintField(pOut, gaDimFields, nIndex);
        }
        break;
    case TOKOP_SUB:
        PrintField(pOut, gaSubFields, nIndex);
        break;
    case TOKOP_STDSIMPL:
        PrintField(pOut, gaStdSimplFields, nIndex);
        break;
    case TOKOP_STDSTRING:
        PrintField(pOut, gaStdStringFields, nIndex);
        break;
    case TOKOP_NEWREFERENCE:
        if (nIndex == 0) {
            fprintf(pOut, "%sOffset", LIST_PREFIX);
        } else if (nIndex == 1) {
            fprintf(pOut, "%sSpace=%s Type=%s", LIST_PREFIX, MemSpaceName((UI16)(nValue >> 8)),
                    VarTypeName((UI16)(nValue & 0x7F)));
        }
        break;
    case TOKOP_BUILTFNC1:
    case TOKOP_BUILTSUB1:
    case TOKOP_BUILTSUB0:
    case TOKOP_BUILTFNC0:
        if (nIndex == 0) {
            fprintf(pOut, "%s%s", LIST_PREFIX, BuiltinRoutineName(nOpcode, nValue));
        }
        break;
    case TOKOP_HEADER:
        PrintField(pOut, gaHeaderFields, nIndex);
        if (nIndex == 6 && nValue != gaLangHashWords[0]) {
            fprintf(pOut, "\nERROR: First Hash Word Mismatch\n");
            return false;
        }
        if (nIndex == 7 && nValue != gaLangHashWords[1]) {
            fprintf(pOut, "\nERROR: Second Hash Word Mismatch\n");
            return false;
        }
        break;
    default:
        break;
    }
    return true;
}

bool ListPcodeInstruction(FILE *pFile, UI16 nWord, UI32 *pnAddress)
{
    UI16 nOpcode = TokFmtOpcode(nWord);
    if (nOpcode == TOKOP_STATEMENT) {
        printf("\n");
    }
    printf("%04x: 0x%04x          [%s] (%3d)%s\n", (unsigned)*pnAddress, (unsigned)nWord, TokFmtOpcodeName(nOpcode),
           (int)nOpcode, PcodeSuffixText(nWord));
    ++*pnAddress;

    UI16 nLen = TokFmtLen(nWord);
    UI32 nOperands = 0;
    if (nLen == 0) {
        UI16 nCount = 0;
        if (!ReadWord(pFile, &nCount)) {
            return true;
        }
        printf("%04x: 0x%04x   (%5d)\n", (unsigned)*pnAddress, (unsigned)nCount, (int)nCount);
        ++*pnAddress;
        // The count includes itself: 0 and 1 leave nothing to follow.
        nOperands = nCount > 1 ? (UI32)nCount - 1 : 0;
    } else {
        nOperands = (UI32)nLen - 1;
    }

    // Only a STRCONST shows its bytes as text; the buffer takes every
    // operand byte, so it is sized by this instruction's own count.
    bool fString = nOpcode == TOKOP_STRCONST && nOperands > 0;
    char *pText = nullptr;
    UI32 nTextLen = 0;
    if (fString) {
        pText = (char *)ZugPubMalloc(2 * nOperands + 1);
    }

    bool fResult = true;
    for (UI32 i = 0; i < nOperands; ++i) {
        UI16 nValue = 0;
        if (!ReadWord(pFile, &nValue)) {
            break;
        }
        UI8 nLow = (UI8)(nValue & 0xFF);
        UI8 nHigh = (UI8)(nValue >> 8);
        printf("%04x:   0x%04x (%5d) %c%c", (unsigned)*pnAddress, (unsigned)nValue, (int)nValue, Printable(nHigh, ' '),
               Printable(nLow, ' '));
        ++*pnAddress;
        if (pText != nullptr) {
            pText[nTextLen++] = Printable(nLow, '.');
            pText[nTextLen++] = Printable(nHigh, '.');
        }
        if (!AnnotatePcodeField(stdout, nWord, nValue, (UI16)i)) {
            fResult = false;
            break;
        }
        if (fString && i + 1 == nOperands) {
            if (pText != nullptr) {
                pText[nTextLen] = '\0';
            }
            printf("      [%s]", pText != nullptr ? pText : "");
        }
        printf("\n");
    }
    ZugPubFree(&pText);
    return fResult;
}

UI16 ListCompiledFile(const char *pFileName)
{
    UI16 nResult = SUCCESS;
    FILE *pFile = OpenCompiledFile(pFileName, &nResult);
    if (pFile == nullptr) {
        return nResult;
    }
    printf("%s\n", LIST_STARS);
    printf("Compiled file <%s> ...\n", pFileName);
    printf("%s\n", LIST_STARS);

    UI32 nAddress = 0;
    UI16 nWord = 0;
    while (ReadWord(pFile, &nWord)) {
        if (!ListPcodeInstruction(pFile, nWord, &nAddress)) {
            nResult = TOK_HASH_MISMATCH;
            break;
        }
    }
    // A read fault is not the end of the file: the listing is cut short.
    bool fReadFault = ferror(pFile) != 0;
    fclose(pFile);

    printf("%s\n", LIST_STARS);
    printf("File size <%lu> bytes\n", 2UL * (unsigned long)nAddress);
    printf("%s\n\n", LIST_STARS);
    if (fReadFault && nResult == SUCCESS) {
        nResult = ReportCompiledFileReadFault(pFileName, "\n");
    }
    return nResult;
}
