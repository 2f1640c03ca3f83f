#ifndef TKNPUBLIC_H
#define TKNPUBLIC_H

#include "tkndigits.h"
#include "tkntokeniser.h"

#endif
