#ifndef MSCFUNCLIST_H
#define MSCFUNCLIST_H

#include "coretypes.h"

#endif
