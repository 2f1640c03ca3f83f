#include <cstdio>

#include "scrivel.h"

int main(int argc, char **argv)
{
    int nStatus = ScrivelExitStatus(ScrivelMain(argc, argv));
    fflush(stdout);
    return nStatus;
}
