#ifndef RESULTCODENAMES_TABLE_H
#define RESULTCODENAMES_TABLE_H

#include "coretypes.h"

// One named result code; tables are sorted by code.
struct SResultCodeName {
    UI16 mnCode;
    const char *mpName;
};

extern const SResultCodeName gaResultNamesCore[];
extern const unsigned gaResultNamesCoreCount;
extern const SResultCodeName gaResultNamesDriverBle[];
extern const unsigned gaResultNamesDriverBleCount;

#endif
