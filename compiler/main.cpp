#include <csignal>
#include <cstdio>

#include "scrivel.h"

int main(int argc, char **argv)
{
    // A write past a file-size limit then fails with EFBIG and takes the
    // same path as a full disk, instead of killing the process half-way
    // with its temporary file left behind.
    signal(SIGXFSZ, SIG_IGN);
    // ScrivelMain has flushed and checked standard output itself.
    return ScrivelExitStatus(ScrivelMain(argc, argv));
}
