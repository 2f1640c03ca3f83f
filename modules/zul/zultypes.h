/*
 * Numeric codes for the script's value types and variable spaces, with compile-time checks that
 * the simple type count stays at most 0x0F and the complex count at most 0x6F.
 */
#ifndef ZULTYPES_H
#define ZULTYPES_H

#include "coretypes.h"

// Value type codes of the compiled script's value model.
constexpr UI16 ZULTYPE_EMPTY = 0;
constexpr UI16 ZULTYPE_ULONG = 3;
constexpr UI16 ZULTYPE_SLONG = 4;
constexpr UI16 ZULTYPE_NUMOF_SIMPLE = 5;
constexpr UI16 ZULTYPE_COMPLEX_TYPE = 16;
// Strings take the first complex code, 16.
constexpr UI16 ZULTYPE_STRING = ZULTYPE_COMPLEX_TYPE;
constexpr UI16 ZULTYPE_NUMOF_COMPLEX = 17;
constexpr UI16 ZULTYPE_REFTYPE_MASK = 0x80;
constexpr UI16 ZULTYPE_ILLEGAL = 0xFF;

static_assert(ZULTYPE_NUMOF_SIMPLE <= 0x0F, "ZULTYPE_NUMOF_SIMPLE <= 0x0F");
static_assert(ZULTYPE_NUMOF_COMPLEX <= 0x6F, "ZULTYPE_NUMOF_COMPLEX <= 0x6F");

// Variable spaces.
constexpr UI16 ZULVARSPACE_LOCAL = 0;
constexpr UI16 ZULVARSPACE_GLOBAL = 1;
constexpr UI16 ZULVARSPACE_SUPER = 2;
constexpr UI16 ZULVARSPACE_NUMOF = 3;

#endif
