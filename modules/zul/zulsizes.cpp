/*
 * Gives the sizes of value types in the target's units, as whole UI16 words and as base items.
 * Complex types count as one four-word variable and the long types are read from the tables by
 * type code.
 */
#include "devreport.h"
#include "zulpublic.h"

// Indexed by type code; the second table holds each size in bytes, twice the UI16 count.
const UI16 gZulSimpleSizeUnits[ZULTYPE_NUMOF_SIMPLE] = {0, 1, 1, 2, 2};
const UI16 gZulSimpleSizeDoubleUnits[ZULTYPE_NUMOF_SIMPLE] = {0, 2, 2, 4, 4};

static_assert(sizeof(gZulSimpleSizeUnits) / sizeof(gZulSimpleSizeUnits[0]) <= ZULTYPE_NUMOF_SIMPLE,
              "size table longer than the simple types");
static_assert(sizeof(gZulSimpleSizeDoubleUnits) / sizeof(gZulSimpleSizeDoubleUnits[0]) <= ZULTYPE_NUMOF_SIMPLE,
              "size table longer than the simple types");

// Complex types and references all take one whole complex variable:
// four UI16 words in the target's memory, whatever the host's pointers are.
UI16 ZulPubSizeOfInUI16(UI16 nType)
{
    UI16 nSize = 0xFFFF;
    if (nType >= ZULTYPE_COMPLEX_TYPE) {
        nSize = 4;
    } else if (nType == ZULTYPE_EMPTY) {
        nSize = 0;
    } else if (nType == ZULTYPE_ULONG || nType == ZULTYPE_SLONG) {
        nSize = gZulSimpleSizeUnits[nType];
    } else {
        DEVFAIL("Routine ZulPubSizeOfInUI16() needs to be updated");
    }
    DEVASSERT(nSize!=0xFFFF);
    return nSize;
}

UI16 ZulPubSizeOfInBaseItems(UI16 nType)
{
    UI16 nSize = 0xFFFF;
    if (nType >= ZULTYPE_COMPLEX_TYPE) {
        // A complex variable counts as one base item, while a long counts as its UI16 word count
        // from the same table.
        nSize = 1;
    } else if (nType == ZULTYPE_EMPTY) {
        nSize = 0;
    } else if (nType == ZULTYPE_ULONG || nType == ZULTYPE_SLONG) {
        nSize = gZulSimpleSizeUnits[nType];
    } else {
        DEVFAIL("Routine ZulPubSizeOfInBaseItems() needs to be updated");
    }
    DEVASSERT(nSize!=0xFFFF);
    return nSize;
}
