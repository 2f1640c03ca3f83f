/*
 * Keeps one global list of shutdown callbacks: SysPubCreateShutdownList must run before any
 * registration, and SysPubShutdown runs the callbacks once and then destroys the list.
 */
#include "syspublic.h"

#include "devreport.h"
#include "resultcodes.h"

SMscFUNCLIST *gpShutdownFuncList = nullptr;

void SysPubCreateShutdownList(void)
{
    gpShutdownFuncList = MscPubFuncListCreate();
}

UI16 SysPubRegisterShutdownFunc(PFNMSCFUNCLISTFUNC pfnFunc, void *pCookie, UI16 nPriority)
{
    if (gpShutdownFuncList == nullptr) {
        return SYS_NO_SHUTDOWN_LIST;
    }
    return MscPubFuncListAdd(gpShutdownFuncList, pfnFunc, pCookie, nPriority);
}

UI16 SysPubShutdown(void)
{
    if (gpShutdownFuncList == nullptr) {
        return SYS_NO_SHUTDOWN_LIST;
    }
    MscPubFuncListRun(gpShutdownFuncList, nullptr);
    // The assert below expects the pointer null, so later calls report SYS_NO_SHUTDOWN_LIST.
    MscPubFuncListDestroy(&gpShutdownFuncList);
    DEVASSERT(gpShutdownFuncList==((void*) 0));
    return SUCCESS;
}

void SysPubInit(void)
{
}
