/*
 * Walks the arguments through a table of exact option names, each tied to a handler that writes
 * the shared run settings. Handlers that need a value take it through TakeValue, which advances
 * the shared index so the walk resumes after it. The first unknown option or failing handler stops
 * the walk and its code is returned. Later options overwrite earlier ones, so with both /list and
 * /copy the last one sets the run mode.
 */
#include <cstdio>
#include <cstring>

#include "scrivel.h"
#include "scrivelsettings.h"

namespace {

// Decimal value after optional blanks and a sign; no number gives 0.
// Large values saturate, the caller clamps them anyway.
I32 ParseDecimal(const char *p)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') {
        ++p;
    }
    bool fNegative = false;
    if (*p == '-' || *p == '+') {
        fNegative = (*p == '-');
        ++p;
    }
    I32 nValue = 0;
    while (*p >= '0' && *p <= '9') {
        // Digits stop adding at 100000000, so "99999999999" gives 999999999 and the I32 never
        // overflows. The remaining digits are only skipped.
        if (nValue < 100000000) {
            nValue = nValue * 10 + (*p - '0');
        }
        ++p;
    }
    return fNegative ? -nValue : nValue;
}

void CopyValue(char *pDest, const char *pValue)
{
    // Values are cut at SCRIVEL_VALUE_MAXLEN (256) characters, which fits within SCRIVEL_NAME_SIZE
    // (260).
    snprintf(pDest, SCRIVEL_NAME_SIZE, "%.*s", (int)SCRIVEL_VALUE_MAXLEN, pValue);
}

struct SOptionCtx {
    int argc;
    char **argv;
    int nIndex; // the option's index; a value is at nIndex + 1
};

// The value following the option, or null when there is none.
const char *TakeValue(SOptionCtx &ctx)
{
    if (ctx.nIndex + 1 >= ctx.argc) {
        return nullptr;
    }
    ++ctx.nIndex;
    return ctx.argv[ctx.nIndex];
}

UI16 OptList(SOptionCtx &)
{
    gnRunMode = SCRIVEL_MODE_LIST;
    return 0;
}

UI16 OptLoadList(SOptionCtx &)
{
    gnRunMode = SCRIVEL_MODE_LOADLIST;
    return 0;
}

UI16 OptLlBytes(SOptionCtx &ctx)
{
    const char *pValue = TakeValue(ctx);
    if (pValue == nullptr) {
        return SCRIVEL_RESULT_NO_NUMBER;
    }
    I32 n = ParseDecimal(pValue);
    // Out-of-range counts are clamped, not refused: "/llbytes 0" or a value with no digits gives
    // 2, and "/llbytes 100" gives 64.
    if (n < SCRIVEL_LLBYTES_MIN) {
        n = SCRIVEL_LLBYTES_MIN;
    }
    if (n > SCRIVEL_LLBYTES_MAX) {
        n = SCRIVEL_LLBYTES_MAX;
    }
    gnLoadListBytes = n;
    return 0;
}

UI16 OptLl(SOptionCtx &ctx)
{
    const char *pValue = TakeValue(ctx);
    if (pValue == nullptr) {
        return SCRIVEL_RESULT_NO_NAME;
    }
    CopyValue(gaLoadListName, pValue);
    return 0;
}

UI16 OptCopy(SOptionCtx &)
{
    gnRunMode = SCRIVEL_MODE_COPY;
    return 0;
}

UI16 OptInfo(SOptionCtx &)
{
    gnRunMode = SCRIVEL_MODE_INFO;
    return 0;
}

UI16 OptAtI13(SOptionCtx &)
{
    gnRunMode = SCRIVEL_MODE_ATI13;
    return 0;
}

UI16 OptHashFormat(SOptionCtx &ctx)
{
    gnRunMode = SCRIVEL_MODE_HASHFORMAT;
    const char *pValue = TakeValue(ctx);
    if (pValue == nullptr) {
        return SCRIVEL_RESULT_NO_NUMBER;
    }
    CopyValue(gaHashFormat, pValue);
    return 0;
}

UI16 OptFolder(SOptionCtx &ctx)
{
    const char *pValue = TakeValue(ctx);
    if (pValue == nullptr) {
        return SCRIVEL_RESULT_NO_FOLDER;
    }
    // An over-long folder is refused with its own message instead of being cut the way CopyValue
    // cuts other values.
    if (strlen(pValue) >= SCRIVEL_NAME_SIZE) {
        printf("\nScrivel: The /f folder is longer than %u characters\n", SCRIVEL_NAME_SIZE - 1);
        return SCRIVEL_RESULT_BAD_OPTION;
    }
    snprintf(gaCopyFolder, sizeof(gaCopyFolder), "%s", pValue);
    return 0;
}

UI16 OptKeepOutput(SOptionCtx &)
{
    gfDeleteOutputOnError = 0;
    return 0;
}

UI16 OptWait(SOptionCtx &)
{
    gfWaitOnFailure = 1;
    return 0;
}

UI16 OptVerbose(SOptionCtx &)
{
    gfListWhileCompiling = 1;
    return 0;
}

UI16 OptOutput(SOptionCtx &ctx)
{
    const char *pValue = TakeValue(ctx);
    if (pValue == nullptr) {
        return SCRIVEL_RESULT_NO_NAME;
    }
    CopyValue(gaOutputName, pValue);
    gfOutputNameGiven = 1;
    return 0;
}

UI16 OptRefused(SOptionCtx &)
{
    return SCRIVEL_RESULT_REFUSED;
}

UI16 OptSuffix(SOptionCtx &)
{
    gfAddNameSuffix = 1;
    return 0;
}

struct SOption {
    const char *mpName;
    UI16 (*mpfnHandle)(SOptionCtx &ctx);
};

// Matched exactly, letter case included (/H and /h differ).
const SOption gaOptions[] = {
    {"/list", OptList},
    {"/loadlist", OptLoadList},
    {"/llbytes", OptLlBytes},
    {"/ll", OptLl},
    {"/copy", OptCopy},
    {"/I", OptInfo},
    {"/H", OptAtI13},
    {"/h", OptHashFormat},
    {"/f", OptFolder},
    {"/N", OptKeepOutput},
    {"/W", OptWait},
    {"/V", OptVerbose},
    {"/O", OptOutput},
    {"/Y", OptRefused},
    {"/X", OptSuffix},
};

} // namespace

UI16 ParseOptions(int argc, char **argv, int nFirst)
{
    SOptionCtx ctx{argc, argv, nFirst};
    for (; ctx.nIndex < argc; ++ctx.nIndex) {
        const char *pArg = argv[ctx.nIndex];
        // A lone "." is a placeholder. When the first argument is not an existing source, parsing
        // starts at argument 1, so "." there is passed over, as "/I" needs.
        if (strcmp(pArg, ".") == 0) {
            continue;
        }
        const SOption *pFound = nullptr;
        for (const SOption &opt : gaOptions) {
            if (strcmp(pArg, opt.mpName) == 0) {
                pFound = &opt;
                break;
            }
        }
        if (pFound == nullptr) {
            return SCRIVEL_RESULT_BAD_OPTION;
        }
        // A handler may move ctx.nIndex onto its value; the loop's increment then lands on the
        // next option.
        UI16 nResult = pFound->mpfnHandle(ctx);
        if (nResult != 0) {
            return nResult;
        }
    }
    return 0;
}
