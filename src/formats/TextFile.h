// A text file written in one go by one handler: created empty, written line by line, closed.
// Every failure (creation, a refused write, a full disk at the final flush) is remembered, so
// the caller learns of it and what was written before it stays in the file. Each write reaches
// the file at once, and the file is synced to the disk when closed and at least once a minute,
// so a killed program, or one whose power is cut, loses at most the row it was writing.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

class TextFile {
  public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // Creates the file, truncating one that exists. False when it cannot be created.
    bool Create(const std::string& path);
    // The same, creating the folder that holds it first when it is missing.
    bool CreateWithFolder(const std::string& path);
    // The bytes as they stand (line ends included by the caller). False once anything failed.
    bool Write(std::string_view text);
    // Flushes and closes. False when this or any earlier step failed.
    bool Close();

    // Syncs what was written to the disk now (a writer that pauses for a while).
    void Sync();

    bool IsOpen() const { return file_ != nullptr; }
    bool Ok() const { return error_.empty(); }
    // Why the file failed, with its path; empty while all went well.
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }

  private:
    void Fail(const char* what, int errnum);

    static constexpr std::chrono::seconds kSyncEvery{60};

    std::FILE* file_ = nullptr;
    std::chrono::steady_clock::time_point synced_;
    std::string path_;
    std::string error_;
};
