// The folder that holds the program's fixed files (dumps, templates, test logs): $HOME/QV7x/.
// Messages that name such a file show this path, so that a user can find it.
#pragma once

#include <string>

// The folder with a trailing slash. Follows HOME at every call.
std::string DataFolder();
// DataFolder() followed by `name`, whose spelling and case are kept.
std::string DataPath(const std::string& name);
// Creates the folder when it is missing. False with a readable reason when it cannot be made.
bool EnsureDataFolder(std::string& error);
// The same for any folder (with its parents).
bool EnsureFolder(const std::string& folder, std::string& error);
