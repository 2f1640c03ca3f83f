#ifndef MSCCRC16_H
#define MSCCRC16_H

#include "coretypes.h"

#endif
