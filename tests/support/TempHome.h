// A temporary folder that stands in for HOME while a test runs, so that the program's fixed
// files land there and are removed with it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

class TempHome {
  public:
    TempHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qv7x-home-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        path_ = pattern;
        if (const char* home = getenv("HOME")) saved_ = home, hadHome_ = true;
        setenv("HOME", path_.c_str(), 1);
    }
    ~TempHome() {
        if (hadHome_)
            setenv("HOME", saved_.c_str(), 1);
        else
            unsetenv("HOME");
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder the program's fixed files go to.
    std::filesystem::path Data() const { return path_ / "QV7x"; }

  private:
    std::filesystem::path path_;
    std::string saved_;
    bool hadHome_ = false;
};
