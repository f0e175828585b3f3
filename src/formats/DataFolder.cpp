/*
 * Builds paths under a QV7x folder in the home folder and creates folders when they are missing.
 */
#include "DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

// HOME wins when set and non-empty, then the password entry, and else the current folder, giving
// "./QV7x/".
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

}  // namespace

std::string DataFolder() {
    std::string home = HomeFolder();
    // The home text is never empty here ("." at worst), so back() has a character to look at.
    if (home.back() != '/') home += '/';
    return home + "QV7x/";
}

std::string DataPath(const std::string& name) { return DataFolder() + name; }

bool EnsureFolder(const std::string& folder, std::string& error) {
    if (folder.empty()) return true;  // the current folder
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // An existing folder gives no error; is_directory then tells it from a file of that name.
    if (!ec && std::filesystem::is_directory(folder, ec)) return true;
    error = "Can't create the folder " + folder + ": " +
            (ec ? ec.message() : std::string("a file of that name is in the way"));
    return false;
}

bool EnsureDataFolder(std::string& error) { return EnsureFolder(DataFolder(), error); }
