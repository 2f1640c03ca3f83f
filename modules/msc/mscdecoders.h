#ifndef MSCDECODERS_H
#define MSCDECODERS_H

#include "coretypes.h"

#endif
