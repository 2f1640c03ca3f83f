// Stands in for the compile driver until it is built; delete this file when
// compiledriver.cpp defines CompileScript.
#include <cstdio>

#include "compiledriver.h"

UI16 CompileScript(const char *pSourceName, const char *, bool)
{
    printf("\nScrivel: compiling <%s> is not available yet\n", pSourceName != nullptr ? pSourceName : "");
    return 12;
}
