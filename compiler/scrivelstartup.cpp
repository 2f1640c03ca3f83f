#include "fsapublic.h"
#include "mscpublic.h"
#include "pprpublic.h"
#include "rbfpublic.h"
#include "scrivel.h"
#include "strpublic.h"
#include "tknpublic.h"
#include "tokpublic.h"
#include "tkspublic.h"
#include "zugpublic.h"
#include "zulpublic.h"

// Every module's first pass, then every module's second pass, always in
// this order; the hooks' results are not examined.
void InitAllModules()
{
    (void)MscPubPreInit();
    (void)ZugPubPreInit();
    (void)ZulPubPreInit();
    (void)RbfPubPreInit();
    (void)StrPubPreInit();
    (void)FsaPubPreInit();
    (void)TknPubPreInit();
    (void)TokPubPreInit();
    (void)PprPubPreInit();
    (void)TksPubPreInit();

    (void)MscPubPostInit();
    (void)ZugPubPostInit();
    (void)ZulPubPostInit();
    (void)RbfPubPostInit();
    (void)StrPubPostInit();
    (void)FsaPubPostInit();
    (void)TknPubPostInit();
    (void)TokPubPostInit();
    (void)PprPubPostInit();
    (void)TksPubPostInit();
}
