#ifndef ZULPUBLIC_H
#define ZULPUBLIC_H

// Value-type model of the compiled script: type codes, variable spaces,
// sizes, the complex variable and the language hash.

#include "coretypes.h"
#include "strpublic.h"
#include "zultypes.h"

// Platform name that the language hash, the banner and the name suffix use.
#define ZUL_PLATFORM_NAME "VN744_AU"

// Size tables of the simple types 0..4: in UI16 units and in bytes.
extern const UI16 gZulSimpleSizeUnits[ZULTYPE_NUMOF_SIMPLE];
extern const UI16 gZulSimpleSizeDoubleUnits[ZULTYPE_NUMOF_SIMPLE];

// Generic views of the four words of a complex variable.
struct SZulComplexTEMPLATE1 {
    UI16 mType;
    UI16 mWord1;
    UI16 mWord2;
    UI16 mWord3;
};

struct SZulComplexTEMPLATE2 {
    UI16 mType;
    UI16 mWord1;
    UI32 mLong;
};

struct SZulComplexUI16ARRAY {
    UI16 mType;
    UI16 maWords[3];
};

// A string variable; laid out as SStrSTRING.
struct SZulComplexSTRING {
    UI16 mType;
    UI16 mStrLen;
    SStrDATA *mpData;
};

// A reference: two words owned by the creator, then the target's space.
struct SZulComplexREF {
    UI16 mType;
    UI16 mRefWord1;
    UI16 mRefWord2;
    UI16 mMemSpace;
};

// On a 64-bit host the string's data pointer makes the union wider than
// four words; the model's sizes (4 UI16, 1 base item) do not change.
union UZulComplexVar {
    SZulComplexTEMPLATE1 msGeneric;
    SZulComplexTEMPLATE2 msTemplate2;
    SZulComplexUI16ARRAY msWords;
    SZulComplexSTRING msString;
    SZulComplexREF msRef;
    SStrSTRING msStr;
};

static_assert(sizeof(SZulComplexTEMPLATE1) == (sizeof(UI16) * 4), "sizeof(SZulComplexTEMPLATE1)==(sizeof(UI16)*4)");
static_assert(sizeof(SZulComplexUI16ARRAY) == (sizeof(UI16) * 4), "sizeof(SZulComplexUI16ARRAY)==(sizeof(UI16)*4)");
static_assert(sizeof(SZulComplexTEMPLATE1) == sizeof(SZulComplexTEMPLATE2), "sizeof(SZulComplexTEMPLATE1)==sizeof(SZulComplexTEMPLATE2)");
static_assert(sizeof(SZulComplexREF) == (sizeof(UI16) * 4), "sizeof(SZulComplexREF)==(sizeof(UI16)*4)");
static_assert(sizeof(SZulComplexSTRING) == sizeof(SStrSTRING), "sizeof(SZulComplexSTRING)==sizeof(SStrSTRING)");

// Language hash: two words, computed once at start-up.
constexpr UI16 gnLangHashWordsLen = 2;
extern UI16 gaLangHashWords[gnLangHashWordsLen];

UI16 ZulPubSizeOfInUI16(UI16 nType);
UI16 ZulPubSizeOfInBaseItems(UI16 nType);

void ZulPubComputeLanguageHash();
UI16 ZulPubPreInit();
UI16 ZulPubPostInit();

void ZulPubComplexVarInitEmpty(UZulComplexVar *pComplexVar);
UI16 ZulPubComplexVarCreate(UZulComplexVar *pComplexVar, UI16 nType);
UI16 ZulPubComplexVarCopy(UZulComplexVar *pComplexDst, const UZulComplexVar *pComplexSrc);
void ZulPubVarDestroy(UZulComplexVar *pComplexVar);
UI16 ZulPubRefVarInit(UZulComplexVar *pRefVar, UI16 nFirstWord, UI16 nSecondWord, UI16 nMemSpace, UI16 nType);
UI16 ZulPubRefVarClear(UZulComplexVar *pRefVar);
void ZulPubComplexVarFree(UZulComplexVar *pComplexVar);
void ZulPubRefVarForget(UZulComplexVar *pRefVar);

#endif
