#ifndef TKNPUBLIC_H
#define TKNPUBLIC_H

#include "tkndigits.h"

#endif
