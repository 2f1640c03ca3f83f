#ifndef PPRPRIVATE_H
#define PPRPRIVATE_H

#include "pprpublic.h"

// Head of the list of a define type (DEVFAIL for an unknown type).
SPprDEFINE **PprPrvListHead(SPprMANAGER *pManager, UI16 nDefType);

// Replaces defined names in pManager->msLine, pass after pass, until a pass
// replaces nothing. On success msLine is the result.
UI16 PprPrvExpandLine(SPprMANAGER *pManager);

#endif
