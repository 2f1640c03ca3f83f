#ifndef TKNDIGITS_H
#define TKNDIGITS_H

#include "coretypes.h"

#endif
