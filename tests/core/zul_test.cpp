/*
 * Tests the Zul variable layer: the size reported for each type, the language hash set up at init,
 * and reference and string variables held in UZulComplexVar. Calls expected to end the program run
 * in a child through RunChild, so the exit status and the leading DEVASSERT, DEVFAIL or DEVMSG
 * text can be checked. FlushAndExit turns a returned result into status 0 when it matches and 2
 * otherwise.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "childprocess.h"
#include "resultcodes.h"
#include "zulpublic.h"

namespace {

TEST(Zul, SizesOfTheTypes)
{
    struct Case {
        UI16 type;
        UI16 units;
        UI16 items;
    } cases[] = {
        {ZULTYPE_EMPTY, 0, 0}, {ZULTYPE_ULONG, 2, 2}, {ZULTYPE_SLONG, 2, 2}, {ZULTYPE_STRING, 4, 1},
        {0x83, 4, 1}, {0x90, 4, 1}, {0xFF, 4, 1}, {17, 4, 1},
    };
    // Empty is 0 units and 0 items, and the two long types are 2 and 2; string and the other
    // listed values, including 0x83, give 4 units and 1 item.
    for (const Case &c : cases) {
        EXPECT_EQ(ZulPubSizeOfInUI16(c.type), c.units) << c.type;
        EXPECT_EQ(ZulPubSizeOfInBaseItems(c.type), c.items) << c.type;
    }
}

TEST(Zul, ReservedTypesHaveNoSize)
{
    // Each of these types makes both size functions end the child with status 1 and a DEVFAIL
    // naming that function.
    for (UI16 type : {1, 2, 5, 15}) {
        SChildResult r = RunChild([type] { ZulPubSizeOfInUI16(type); });
        EXPECT_EQ(r.mStatus, 1) << type;
        EXPECT_EQ(r.mOut.rfind("\nDEVFAIL>\"Routine ZulPubSizeOfInUI16() needs to be updated\"\nFile: ", 0), 0u);
        r = RunChild([type] { ZulPubSizeOfInBaseItems(type); });
        EXPECT_EQ(r.mStatus, 1) << type;
        EXPECT_EQ(r.mOut.rfind("\nDEVFAIL>\"Routine ZulPubSizeOfInBaseItems() needs to be updated\"\nFile: ", 0), 0u);
    }
}

TEST(Zul, LanguageHashIsComputedOnce)
{
    SChildResult r = RunChild([] {
        ZulPubPreInit();
        printf("%04X %04X|", gaLangHashWords[0], gaLangHashWords[1]);
        // The first two printed pairs must be equal, so the second PreInit and the PostInit leave
        // the words as the first PreInit set them.
        ZulPubPreInit();
        ZulPubPostInit();
        printf("%04X %04X|", gaLangHashWords[0], gaLangHashWords[1]);
        // A pure function of the initial words, the platform name and the
        // version bytes.
        gaLangHashWords[0] = 0xC402;
        gaLangHashWords[1] = 0x64DF;
        ZulPubComputeLanguageHash();
        printf("%04X %04X|", gaLangHashWords[0], gaLangHashWords[1]);
        gaLangHashWords[0] = 0xC403;
        gaLangHashWords[1] = 0x64DF;
        ZulPubComputeLanguageHash();
        printf("%04X %04X", gaLangHashWords[0], gaLangHashWords[1]);
    });
    EXPECT_EQ(r.mOut, "4FDF BE77|4FDF BE77|4FDF BE77|7C39 BE77");
    EXPECT_EQ(r.mStatus, 0);
}

TEST(Zul, ReferenceInit)
{
    UZulComplexVar var;
    ZulPubComplexVarInitEmpty(&var);
    // A ULONG reference is stored with type 0x83, and its two words and its space are kept as
    // given.
    EXPECT_EQ(ZulPubRefVarInit(&var, 0x1234, 0x5678, ZULVARSPACE_GLOBAL, ZULTYPE_ULONG), SUCCESS);
    EXPECT_EQ(var.msRef.mType, 0x83);
    EXPECT_EQ(var.msRef.mRefWord1, 0x1234);
    EXPECT_EQ(var.msRef.mRefWord2, 0x5678);
    EXPECT_EQ(var.msRef.mMemSpace, ZULVARSPACE_GLOBAL);

    // Copying a reference copies all its words: both name the same target.
    UZulComplexVar copy;
    ZulPubComplexVarInitEmpty(&copy);
    // The destination is given the reference type by hand, because Copy asserts that both types
    // match (see the string test).
    copy.msRef.mType = 0x83;
    EXPECT_EQ(ZulPubComplexVarCopy(&copy, &var), SUCCESS);
    EXPECT_EQ(memcmp(&copy, &var, sizeof(var)), 0);
    ZulPubVarDestroy(&copy);
    EXPECT_EQ(copy.msGeneric.mType, ZULTYPE_EMPTY);
    EXPECT_EQ(copy.msRef.mRefWord1, 0x1234); // forgetting keeps the other words
    // Clearing returns 0 and zeroes the first reference word.
    EXPECT_EQ(ZulPubRefVarClear(&var), 0);
    EXPECT_EQ(var.msRef.mRefWord1, 0);

    // 0xDE as space or 0xAD as type turn the fatal checks into result codes.
    struct Case {
        UI16 space;
        UI16 type;
        UI16 result;
        const char *msg;
    } cases[] = {
        {0xDE, ZULTYPE_SLONG, ZUL_UNKNOWN_VAR_SPACE, "\nDEVMSG>Unknown var space\n"},
        {ZULVARSPACE_LOCAL, 0xAD, ZUL_UNKNOWN_VAR_TYPE, "\nDEVMSG>Unknown var type\n"},
        {0xDE, 0x07, ZUL_UNKNOWN_VAR_TYPE, "\nDEVMSG>Unknown var type\n"},
    };
    for (const Case &c : cases) {
        SChildResult r = RunChild([&c] {
            UZulComplexVar v;
            ZulPubComplexVarInitEmpty(&v);
            // The child exits 0 only when the call returns the expected code. In the third case,
            // the space is the escape value and 0x07 is a type the call does not accept, so the
            // type error is reported.
            FlushAndExit(ZulPubRefVarInit(&v, 0, 0, c.space, c.type) == c.result ? 0 : 2);
        });
        EXPECT_EQ(r.mStatus, 0) << c.space << " " << c.type;
        EXPECT_EQ(r.mOut.rfind(c.msg, 0), 0u);
    }
    // Without the escape values a bad space ends the program.
    SChildResult r = RunChild([] {
        UZulComplexVar v;
        ZulPubComplexVarInitEmpty(&v);
        // Space 3 with no escape value trips the DEVASSERT against ZULVARSPACE_NUMOF, and the
        // child exits 1.
        ZulPubRefVarInit(&v, 0, 0, 3, ZULTYPE_ULONG);
    });
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut.rfind("\nDEVASSERT>nMemSpace < ZULVARSPACE_NUMOF\n", 0), 0u);
}

TEST(Zul, StringVariables)
{
    UZulComplexVar a;
    UZulComplexVar b;
    ZulPubComplexVarInitEmpty(&a);
    ZulPubComplexVarInitEmpty(&b);
    ASSERT_EQ(ZulPubComplexVarCreate(&a, ZULTYPE_STRING), SUCCESS);
    ASSERT_EQ(ZulPubComplexVarCreate(&b, ZULTYPE_STRING), SUCCESS);
    EXPECT_EQ(a.msGeneric.mType, ZULTYPE_STRING);
    // A new string variable starts with length 0.
    EXPECT_EQ(a.msString.mStrLen, 0);
    EXPECT_EQ(StrPubAppendBuf(&a.msStr, (const UI8 *)"hello", 5), SUCCESS);
    EXPECT_EQ(StrPubAppendBuf(&b.msStr, (const UI8 *)"old text", 8), SUCCESS);

    // A deep copy: the destination's old text is replaced, not kept.
    EXPECT_EQ(ZulPubComplexVarCopy(&b, &a), SUCCESS);
    EXPECT_EQ(StrPubCompare(&a.msStr, &b.msStr), 0);
    // Different data pointers show that b holds its own copy of the text and does not share a's
    // buffer.
    EXPECT_NE(a.msString.mpData, b.msString.mpData);

    // Creating again releases the old string first.
    EXPECT_EQ(ZulPubComplexVarCreate(&a, ZULTYPE_STRING), SUCCESS);
    EXPECT_EQ(a.msString.mStrLen, 0);
    EXPECT_EQ(a.msString.mpData, nullptr);

    UZulComplexVar other;
    ZulPubComplexVarInitEmpty(&other);
    SChildResult r = RunChild([] {
        UZulComplexVar v;
        ZulPubComplexVarInitEmpty(&v);
        // Create refuses ULONG with ZUL_UNKNOWN_VAR_TYPE and a DEVMSG, so the child exits 0.
        FlushAndExit(ZulPubComplexVarCreate(&v, ZULTYPE_ULONG) == ZUL_UNKNOWN_VAR_TYPE ? 0 : 2);
    });
    EXPECT_EQ(r.mStatus, 0);
    EXPECT_EQ(r.mOut.rfind("\nDEVMSG>Unknown complex var type\n", 0), 0u);

    // other is still empty while b is a string, so Copy hits the type-match DEVASSERT and the
    // child exits 1.
    r = RunChild([&] { ZulPubComplexVarCopy(&other, &b); });
    EXPECT_EQ(r.mStatus, 1);
    EXPECT_EQ(r.mOut.rfind("\nDEVASSERT>pComplexDst->msGeneric.mType == pComplexSrc->msGeneric.mType\n", 0), 0u);

    ZulPubVarDestroy(&a);
    ZulPubVarDestroy(&b);
    // Destroying a string sets its type back to empty and leaves a null data pointer.
    EXPECT_EQ(b.msGeneric.mType, ZULTYPE_EMPTY);
    EXPECT_EQ(b.msString.mpData, nullptr);
}

} // namespace
