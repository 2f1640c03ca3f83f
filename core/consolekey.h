#ifndef CONSOLEKEY_H
#define CONSOLEKEY_H

// Reads one key press. On a terminal: no echo, no wait for a line end.
// Otherwise one byte of standard input. Returns the key, or -1 at end of input.
int ConsoleReadKey();

#endif
