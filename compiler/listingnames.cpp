// Names the listing prints beside the words: memory spaces, value types,
// the meaning of the context nibble, and the built-in routines by bank.
#include <cstdio>

#include "listing.h"
#include "tokformat.h"
#include "tokkeywords.h"
#include "tokparsefuncs.h"

namespace {

// Text for any routine number or opcode without a name; every table slot starts as this pointer.
const char *const LIST_UNKNOWN = "UNKNOWN";

// ---- built-in routines ---------------------------------------------------

constexpr UI16 LIST_BUILTSUB0_NUMOF = 32;
// Slots per bank; a routine number at or above its bank's count is never placed and looks up as
// UNKNOWN.
constexpr UI16 LIST_BUILTSUB1_NUMOF = 4;
constexpr UI16 LIST_BUILTFNC0_NUMOF = 256;
constexpr UI16 LIST_BUILTFNC1_NUMOF = 64;
// Keyword ids below 0x100 fall in the first bank (BUILTSUB0, BUILTFNC0), ids from 0x100 to 0x1FF
// in the second; the low byte is the number within the bank.
constexpr UI16 LIST_BANK_SIZE = 0x100;

// Filled by BuildBuiltinNames; entries point at keyword table names or LIST_UNKNOWN, so nothing
// here is owned or freed.
const char *gaBuiltSub0Names[LIST_BUILTSUB0_NUMOF];
const char *gaBuiltSub1Names[LIST_BUILTSUB1_NUMOF];
const char *gaBuiltFnc0Names[LIST_BUILTFNC0_NUMOF];
const char *gaBuiltFnc1Names[LIST_BUILTFNC1_NUMOF];
// Set only after all four tables are filled, so BuiltinRoutineName walks the keyword table once.
bool gfBuiltNamesReady = false;

void FillTable(const char **paTable, UI16 nNumOf)
{
    for (UI16 i = 0; i < nNumOf; ++i) {
        paTable[i] = LIST_UNKNOWN;
    }
}

// Numbers past nNumOf are dropped rather than written out of bounds; when two keywords share a
// number, the later one in the keyword table wins.
void PlaceName(const char **paTable, UI16 nNumOf, UI16 nNumber, const char *pName)
{
    if (nNumber < nNumOf) {
        paTable[nNumber] = pName;
    }
}

// The keyword table is the one source of the built-ins' names and numbers.
void BuildBuiltinNames()
{
    FillTable(gaBuiltSub0Names, LIST_BUILTSUB0_NUMOF);
    FillTable(gaBuiltSub1Names, LIST_BUILTSUB1_NUMOF);
    FillTable(gaBuiltFnc0Names, LIST_BUILTFNC0_NUMOF);
    FillTable(gaBuiltFnc1Names, LIST_BUILTFNC1_NUMOF);
    // The keyword table ends at the entry whose mnKey is 0; entries without primary info are no
    // routines.
    for (const STokRSRVDKEY *pKey = gaTokRsrvdKeys; pKey->mnKey != 0; ++pKey) {
        const STokPRIMKEYINFO *pInfo = pKey->mpPrimKeyInfo;
        if (pInfo == nullptr) {
            continue;
        }
        // Example: id 0x103 is second bank, number 3, so a built-in subroutine lands in
        // gaBuiltSub1Names[3]; id 0x205 is past both banks and skipped.
        bool fSecondBank = pInfo->mnId >= LIST_BANK_SIZE;
        UI16 nNumber = (UI16)(pInfo->mnId & 0xFF);
        if (pInfo->mnId >= 2 * LIST_BANK_SIZE) {
            continue;
        }
        // The parse function tells subroutines from functions; keywords with any other parser stay
        // out of all four tables.
        if (pInfo->mParseFunc == TokPrsParseBUILTinSUB) {
            if (fSecondBank) {
                PlaceName(gaBuiltSub1Names, LIST_BUILTSUB1_NUMOF, nNumber, pKey->mpName);
            } else {
                PlaceName(gaBuiltSub0Names, LIST_BUILTSUB0_NUMOF, nNumber, pKey->mpName);
            }
        } else if (pInfo->mParseFunc == TokPrsParseBUILTinFUNC) {
            if (fSecondBank) {
                PlaceName(gaBuiltFnc1Names, LIST_BUILTFNC1_NUMOF, nNumber, pKey->mpName);
            } else {
                PlaceName(gaBuiltFnc0Names, LIST_BUILTFNC0_NUMOF, nNumber, pKey->mpName);
            }
        }
    }
    gfBuiltNamesReady = true;
}

// The number comes from an operand word of the file, so it is checked against the table size
// before indexing.
const char *TableName(const char *const *paTable, UI16 nNumOf, UI16 nNumber)
{
    return nNumber < nNumOf ? paTable[nNumber] : LIST_UNKNOWN;
}

// ---- context nibble ------------------------------------------------------

const char *const gaTypeSuffix[16] = {
    " type:empty",         " type:uword (donotuse)", " type:sword (donotuse)", " type:ulong",
    " type:slong",         " type:unknown ERROR",    " type:unknown ERROR",    " type:unknown ERROR",
    " type:unknown ERROR", " type:unknown ERROR",    " type:unknown ERROR",    " type:unknown ERROR",
    " type:unknown ERROR", " type:unknown ERROR",    " type:unknown ERROR",    " type:unknown ERROR",
};

// The six variable spaces in opcode order, repeated for each of the four
// families starting at POPVARARRCL, POPVARARRSL... (six opcodes apart).
const char *const gaMemSuffixFormat[6] = {
    " mem:complex:local <%d units>", " mem:complex:global <%d units>", " mem:complex:super <%d units>",
    " mem:simple:local <%d units>",  " mem:simple:global <%d units>",  " mem:simple:super <%d units>",
};

// Opcodes whose context nibble is a value type; every opcode numbered from POSITIVE to SHIFTLEFT
// counts too.
bool HasTypeContext(UI16 nOpcode)
{
    switch (nOpcode) {
    case TOKOP_SUB:
    case TOKOP_STDSIMPL:
    case TOKOP_ADD:
    case TOKOP_MOD:
    case TOKOP_DIV:
    case TOKOP_MUL:
    case TOKOP_JMPEQ:
    case TOKOP_JMPNE:
        return true;
    default:
        return nOpcode >= TOKOP_POSITIVE && nOpcode <= TOKOP_SHIFTLEFT;
    }
}

// Index into gaMemSuffixFormat, or -1 for other opcodes. The families are
// POPVARARR 217, PUSHVARARR 223, POPVAR 229 and PUSHVAR 235.
int MemSuffixIndex(UI16 nOpcode)
{
    // Example: 229 is the first POPVAR opcode, (229 - 217) % 6 = 0, the complex local format.
    if (nOpcode < TOKOP_POPVARARRCL || nOpcode > TOKOP_PUSHVARSS) {
        return -1;
    }
    return (nOpcode - TOKOP_POPVARARRCL) % 6;
}

} // namespace

const char *BuiltinRoutineName(UI16 nOpcode, UI16 nNumber)
{
    if (!gfBuiltNamesReady) {
        BuildBuiltinNames();
    }
    switch (nOpcode) {
    case TOKOP_BUILTSUB0:
        return TableName(gaBuiltSub0Names, LIST_BUILTSUB0_NUMOF, nNumber);
    case TOKOP_BUILTSUB1:
        return TableName(gaBuiltSub1Names, LIST_BUILTSUB1_NUMOF, nNumber);
    case TOKOP_BUILTFNC0:
        return TableName(gaBuiltFnc0Names, LIST_BUILTFNC0_NUMOF, nNumber);
    case TOKOP_BUILTFNC1:
        return TableName(gaBuiltFnc1Names, LIST_BUILTFNC1_NUMOF, nNumber);
    default:
        return LIST_UNKNOWN;
    }
}

const char *PcodeSuffixText(UI16 nWord)
{
    static char saText[64];
    UI16 nOpcode = TokFmtOpcode(nWord);
    UI16 nContext = TokFmtContext(nWord);
    if (HasTypeContext(nOpcode)) {
        // Type texts are constants, one per context value 0 to 15; values 5 and up read as errors.
        return gaTypeSuffix[nContext];
    }
    int nMem = MemSuffixIndex(nOpcode);
    if (nMem < 0) {
        return "";
    }
    // Memory texts go into the static buffer and last until the next call; context 4 on opcode 239
    // (PUSHVAR, index 4) prints " mem:simple:global <4 units>".
    snprintf(saText, sizeof(saText), gaMemSuffixFormat[nMem], (int)nContext);
    return saText;
}

const char *MemSpaceName(UI16 nSpace)
{
    static char saText[32];
    static const char *const saNames[3] = {"Local", "Global", "Super"};
    // Spaces 0 to 2 have names; any other value prints its number, e.g. 5 gives Unknown_5.
    if (nSpace < 3) {
        snprintf(saText, sizeof(saText), "%s", saNames[nSpace]);
    } else {
        snprintf(saText, sizeof(saText), "Unknown_%d", (int)nSpace);
    }
    return saText;
}

const char *VarTypeName(UI16 nType)
{
    static char saText[48];
    const char *pName = nullptr;
    switch (nType) {
    case 0: pName = "EMPTY ?????"; break;
    case 1: pName = "UWORD_donotuse"; break;
    case 2: pName = "SWORD_donotuse"; break;
    case 3: pName = "ULONG"; break;
    case 4: pName = "SLONG"; break;
    case 16: pName = "STRING"; break;
    // Pointer codes are the base code plus 0x80: 131 is ULONG (3) with the top bit set.
    case 129: pName = "POINTER to UWORD_donotuse"; break;
    case 130: pName = "POINTER to SWORD_donotuse"; break;
    case 131: pName = "POINTER to ULONG"; break;
    case 132: pName = "POINTER to SLONG"; break;
    case 144: pName = "POINTER to STRING"; break;
    default: break;
    }
    // Unnamed codes print in hex with the full byte kept: 0x85 lists as "VarType = POINTER to 85",
    // 0x05 as "VarType = 05".
    if (pName != nullptr) {
        snprintf(saText, sizeof(saText), "%s", pName);
    } else if ((nType & 0x80) != 0) {
        snprintf(saText, sizeof(saText), "VarType = POINTER to %02X", (unsigned)nType);
    } else {
        snprintf(saText, sizeof(saText), "VarType = %02X", (unsigned)nType);
    }
    return saText;
}
