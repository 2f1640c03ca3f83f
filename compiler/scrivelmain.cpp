#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "compiledriver.h"
#include "consolekey.h"
#include "listing.h"
#include "loadlist.h"
#include "scrivel.h"
#include "scrivelfiles.h"
#include "scrivelsettings.h"

namespace {

const char *gpFirstArgument = "";

void MainStartHook()
{
}

bool CompileDoneHook()
{
    return true;
}

// The first argument as it was typed, since the source name may have been
// reduced to its base name by then.
void PrintMissingSource()
{
    printf("\nScrivel: Source file <%s> does not exist\n", gpFirstArgument);
}

UI16 RunModeCompile(bool fExists)
{
    if (!fExists) {
        PrintMissingSource();
        return SCRIVEL_RESULT_NO_SOURCE;
    }
    if (gfListWhileCompiling) {
        PrintBanner();
    }
    if (!BuildOutputFileName()) {
        printf("\nScrivel: Output file name is longer than %u characters\n", SCRIVEL_NAME_SIZE - 1);
        PrintUsage();
        return SCRIVEL_RESULT_BAD_OPTION;
    }
    UI16 nResult = CompileScript(gaSourceName, gaOutputName, gfListWhileCompiling != 0);
    (void)CompileDoneHook();
    return nResult;
}

UI16 RunModeList(bool fExists)
{
    if (!fExists) {
        PrintMissingSource();
        return SCRIVEL_RESULT_NO_SOURCE;
    }
    PrintBanner();
    UI16 nResult = ListCompiledFile(gaSourceName);
    if (nResult != 0) {
        PrintUsage();
    }
    return nResult;
}

UI16 RunModeLoadList(bool fExists)
{
    if (!fExists) {
        PrintMissingSource();
        return SCRIVEL_RESULT_NO_SOURCE;
    }
    // The name goes between double quotes of AT commands sent to a module:
    // a quote or a control character would let it add commands of its own.
    if (!LoadListNameIsSafe(gaLoadListName)) {
        printf("\nScrivel: The /ll name must not hold a double quote or a control character\n");
        PrintUsage();
        return SCRIVEL_RESULT_NO_NAME;
    }
    if (gfListWhileCompiling) {
        PrintBanner();
    }
    UI16 nResult = WriteLoadList(gaSourceName, gnLoadListBytes, gaLoadListName);
    if (nResult != 0) {
        PrintUsage();
    }
    return nResult;
}

UI16 RunMode(bool fExists)
{
    switch (gnRunMode) {
    case SCRIVEL_MODE_COMPILE:
        return RunModeCompile(fExists);
    case SCRIVEL_MODE_LIST:
        return RunModeList(fExists);
    case SCRIVEL_MODE_COPY:
        return CopyExeToSuffixedName();
    case SCRIVEL_MODE_INFO:
        PrintBanner();
        return 0;
    case SCRIVEL_MODE_ATI13:
        PrintAtI13Hash();
        return 0;
    case SCRIVEL_MODE_HASHFORMAT: {
        UI16 nResult = PrintHashFormatted(gaHashFormat);
        if (nResult != 0) {
            PrintUsage();
        }
        return nResult;
    }
    case SCRIVEL_MODE_LOADLIST:
        return RunModeLoadList(fExists);
    default:
        return SCRIVEL_RESULT_BAD_OPTION;
    }
}

} // namespace

int ScrivelExitStatus(UI16 nResult)
{
    int nStatus = nResult & 0xFF;
    if (nResult != 0 && nStatus == 0) {
        nStatus = 255;
    }
    return nStatus;
}

UI16 CheckStandardOutput(UI16 nResult)
{
    // A full disk, a closed pipe or a file-size limit shows only here; a
    // cut listing or load list must not pass for a whole one.
    if (fflush(stdout) != 0 || ferror(stdout) != 0) {
        fprintf(stderr, "Scrivel: Standard output could not be written whole\n");
        if (nResult == 0) {
            nResult = SCRIVEL_RESULT_STDOUT_FAIL;
        }
    }
    return nResult;
}

bool SourceFileExists(const char *pName)
{
    struct stat sInfo;
    if (pName == nullptr || pName[0] == '\0' || stat(pName, &sInfo) != 0 || !S_ISREG(sInfo.st_mode)) {
        return false;
    }
    FILE *pFile = fopen(pName, "rb");
    if (pFile == nullptr) {
        return false;
    }
    fclose(pFile);
    return true;
}

void EnterSourceFolder()
{
    SPathParts sParts = SplitPath(gaSourceName);
    if (sParts.mnFolderLen == 0) {
        return;
    }
    char aFolder[SCRIVEL_NAME_SIZE];
    memcpy(aFolder, sParts.mpFolder, sParts.mnFolderLen);
    aFolder[sParts.mnFolderLen] = '\0';
    // A folder that cannot be entered leaves the current one; opening the
    // base name then fails and says so.
    if (chdir(aFolder) != 0) {
        // ignored
    }
    memmove(gaSourceName, sParts.mpBase, strlen(sParts.mpBase) + 1);
}

UI16 ScrivelMain(int argc, char **argv)
{
    ScrivelResetSettings();
    UI16 nResult = SCRIVEL_RESULT_NO_ARGUMENT;
    MainStartHook();

    if (argc < 2) {
        PrintUsage();
        return CheckStandardOutput(nResult);
    }
    InitAllModules();

    gpFirstArgument = argv[1];
    if (strlen(argv[1]) >= SCRIVEL_NAME_SIZE) {
        printf("\nScrivel: The first argument is longer than %u characters\n", SCRIVEL_NAME_SIZE - 1);
        PrintUsage();
        nResult = SCRIVEL_RESULT_BAD_OPTION;
    } else {
        snprintf(gaSourceName, sizeof(gaSourceName), "%s", argv[1]);

        bool fExists = SourceFileExists(gaSourceName);
        if (fExists) {
            EnterSourceFolder();
        }
        nResult = ParseOptions(argc, argv, fExists ? 2 : 1);
        if (nResult != 0) {
            PrintUsage();
        } else {
            nResult = RunMode(fExists);
        }
    }

    nResult = CheckStandardOutput(nResult);
    if (gfWaitOnFailure && nResult != 0) {
        printf("\nHit any key to exit\n");
        fflush(stdout);
        (void)ConsoleReadKey();
    }
    return nResult;
}
