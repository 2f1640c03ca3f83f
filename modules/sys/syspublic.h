#ifndef SYSPUBLIC_H
#define SYSPUBLIC_H

#include "coretypes.h"
#include "mscfunclist.h"

// The shutdown list: what other modules register to run at shutdown.
// Registering or shutting down without a list gives SYS_NO_SHUTDOWN_LIST.

extern SMscFUNCLIST *gpShutdownFuncList;

void SysPubCreateShutdownList(void);
UI16 SysPubRegisterShutdownFunc(PFNMSCFUNCLISTFUNC pfnFunc, void *pCookie, UI16 nPriority);
// Runs the list once and destroys it.
UI16 SysPubShutdown(void);
void SysPubInit(void);

#endif
