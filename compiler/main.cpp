#include <cstdio>

#include "scrivel.h"

int main(int argc, char **argv)
{
    // ScrivelMain has flushed and checked standard output itself.
    return ScrivelExitStatus(ScrivelMain(argc, argv));
}
