#ifndef MSCPUBLIC_H
#define MSCPUBLIC_H

// Miscellaneous utilities: one header per concern.
#include "msccrc16.h"
#include "mscdecoders.h"
#include "mscfunclist.h"
#include "mscutils.h"

#endif
