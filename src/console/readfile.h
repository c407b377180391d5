// Opening the files the engine reads: settings, test positions, PGN games.
#pragma once

#include <cstdio>

// Opens `name` for reading when it is a regular file. A FIFO, a device
// (/dev/zero) or a directory never ends or never opens without a writer;
// such a name is refused: the result is nullptr and `why` is "not a regular
// file". When the file cannot be opened at all, `why` is nullptr.
FILE* open_regular_file(const char* name, const char*& why);
