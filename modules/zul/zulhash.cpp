#include <cstdio>
#include <cstring>

#include "devreport.h"
#include "msccrc16.h"
#include "zulpublic.h"

UI16 gaLangHashWords[gnLangHashWordsLen] = {0xC402, 0x64DF};

namespace {

const UI8 baVerInfo[7] = {0x98, 0x18, 0x00, 0x01, 0x00, 0xFA, 0xFE};
const char gaPlatformName[] = ZUL_PLATFORM_NAME;

// Zero fill up to the width is what the listing and hex texts rely on.
void CheckZeroFill()
{
    char baBuf[8];
    snprintf(baBuf, sizeof(baBuf), "%02X", 0);
    DEVASSERT(strlen((baBuf))==2);
    snprintf(baBuf, sizeof(baBuf), "%04X", 0);
    DEVASSERT(strlen((baBuf))==4);
    snprintf(baBuf, sizeof(baBuf), "%02d", 0);
    DEVASSERT(strlen((baBuf))==2);
    snprintf(baBuf, sizeof(baBuf), "%05d", 0);
    DEVASSERT(strlen((baBuf))==5);
    snprintf(baBuf, sizeof(baBuf), "%02o", 0);
    DEVASSERT(strlen((baBuf))==2);
    snprintf(baBuf, sizeof(baBuf), "%05o", 0);
    DEVASSERT(strlen((baBuf))==5);
}

} // namespace

void ZulPubComputeLanguageHash()
{
    for (UI16 i = 0; i < gnLangHashWordsLen; ++i) {
        UI16 w = MscPubCrc16(gaLangHashWords[i], (const UI8 *)gaPlatformName, (UI16)(sizeof(gaPlatformName) - 1));
        gaLangHashWords[i] = MscPubCrc16(w, baVerInfo, (UI16)sizeof(baVerInfo));
    }
}

UI16 ZulPubPreInit()
{
    static bool sfHashDone = false;
    DEVASSERT(ZulPubSizeOfInUI16(ZULTYPE_STRING)==(sizeof(SZulComplexTEMPLATE1)/sizeof(UI16)));
    DEVASSERT(ZulPubSizeOfInUI16(ZULTYPE_EMPTY)==0);
    DEVASSERT(ZulPubSizeOfInBaseItems(ZULTYPE_EMPTY)==0);
    CheckZeroFill();
    // The hash is computed from its initial words; a second run would
    // hash the hash.
    if (!sfHashDone) {
        ZulPubComputeLanguageHash();
        sfHashDone = true;
    }
    return 0;
}

UI16 ZulPubPostInit()
{
    return 0;
}
