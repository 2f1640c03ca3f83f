#ifndef MSCUTILS_H
#define MSCUTILS_H

#include "coretypes.h"

#endif
