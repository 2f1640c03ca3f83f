// Empty start-up hooks for modules whose own hooks are not built yet. The
// definitions are weak: a module's real hook replaces its entry here. Each
// takes the return type its module's header declares.
#include "fsapublic.h"
#include "mscpublic.h"
#include "pprpublic.h"
#include "tokpublic.h"

#define SCRIVEL_PENDING_HOOK(name)                                           \
    __attribute__((weak)) decltype(name()) name(void)                        \
    {                                                                        \
        return decltype(name())();                                           \
    }

SCRIVEL_PENDING_HOOK(MscPubPreInit)
SCRIVEL_PENDING_HOOK(MscPubPostInit)
SCRIVEL_PENDING_HOOK(FsaPubPreInit)
SCRIVEL_PENDING_HOOK(FsaPubPostInit)
SCRIVEL_PENDING_HOOK(TokPubPreInit)
SCRIVEL_PENDING_HOOK(TokPubPostInit)
SCRIVEL_PENDING_HOOK(PprPubPreInit)
SCRIVEL_PENDING_HOOK(PprPubPostInit)
