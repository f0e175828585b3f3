// Moving a finished file to the place the user chose, on this file system or another.
#pragma once

#include <string>

// Moves `from` to `to`. With `replace` false a file already at `to` is left alone and the move
// fails. Across file systems the file is copied beside `to` under a temporary name, put in place
// only once it is complete, and then the original is removed; whatever fails, `from` stays as it
// was and nothing half-written is left at `to`. Moving a file onto itself succeeds. False with a
// readable reason on failure.
bool MoveFile(const std::string& from, const std::string& to, bool replace, std::string& error);
