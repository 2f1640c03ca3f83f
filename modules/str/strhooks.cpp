/*
 * Start-up hooks that return 0, and a function that does nothing.
 */
#include "strpublic.h"

UI16 StrPubPreInit()
{
    return 0;
}

UI16 StrPubPostInit()
{
    return 0;
}

void StrPubNop()
{
}
