/*
 * Reads one byte of standard input; on a terminal, canonical mode and echo are off only for that
 * read, and the saved settings are restored before returning.
 */
#include "consolekey.h"

#include <termios.h>
#include <unistd.h>

int ConsoleReadKey()
{
    unsigned char ch = 0;
    if (isatty(STDIN_FILENO)) {
        termios saved;
        if (tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios raw = saved;
            raw.c_lflag &= ~(ICANON | ECHO);
            raw.c_cc[VMIN] = 1;
            raw.c_cc[VTIME] = 0;
            tcsetattr(STDIN_FILENO, TCSANOW, &raw);
            ssize_t n = read(STDIN_FILENO, &ch, 1);
            tcsetattr(STDIN_FILENO, TCSANOW, &saved);
            return n == 1 ? ch : -1;
        }
    }
    // Reached when standard input is not a terminal or its settings cannot be read.
    ssize_t n = read(STDIN_FILENO, &ch, 1);
    return n == 1 ? ch : -1;
}
