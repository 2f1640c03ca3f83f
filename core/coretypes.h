#ifndef CORETYPES_H
#define CORETYPES_H

#include <cstdint>

// Fixed-width integer names used throughout the core and the compiler.
typedef uint8_t UI8;
typedef int8_t I8;
typedef uint16_t UI16;
typedef int16_t I16;
typedef uint32_t UI32;
typedef int32_t I32;
typedef uint64_t UI64;

// A result code is a failure from 0x0100 upwards.
#define RESULT_IS_FAIL(resultCode) ((resultCode) >= 0x0100)
#define RESULT_IS_SUCCESS(resultCode) ((resultCode) == 0x0000)

#endif
