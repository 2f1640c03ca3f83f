#ifndef TOKPUBLIC_H
#define TOKPUBLIC_H

// The statement and expression compiler: one header per concern.
// Each concern adds its own include line here.

#include "tokformat.h"
#include "tokcontext.h"
#include "tokwriter.h"
#include "tokopcode.h"
#include "tokkeywords.h"
#include "toksettings.h"
#include "toklookup.h"
#include "tokparsefuncs.h"
#include "tokdecl.h"
#include "tokblock.h"
#include "tokselect.h"
#include "tokroutine.h"
#include "tokevents.h"
#include "tokexpr.h"
#include "tokassign.h"
#include "tokbuiltin.h"

#endif
