/*
 * Wraps a stdio file that records only its first failure in error_; once that is set, Write
 * refuses further writes and Close returns false. Each Write flushes at once and also syncs when
 * the last sync is at least kSyncEvery old; Close flushes, syncs and closes.
 */
#include "TextFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "DataFolder.h"

TextFile::~TextFile() { Close(); }

bool TextFile::Create(const std::string& path) {
    Close();
    path_ = path;
    error_.clear();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) Fail("create", errno);
    synced_ = std::chrono::steady_clock::now();
    return file_ != nullptr;
}

bool TextFile::CreateWithFolder(const std::string& path) {
    std::string reason;
    if (EnsureFolder(std::filesystem::path(path).parent_path().string(), reason))
        return Create(path);
    Close();
    path_ = path;
    error_ = reason;
    return false;
}

bool TextFile::Write(std::string_view text) {
    if (!file_ || !Ok()) return false;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
        Fail("write", errno);
    else if (std::chrono::steady_clock::now() - synced_ >= kSyncEvery)
        Sync();
    return Ok();
}

void TextFile::Sync() {
    if (!file_) return;
    // EINVAL is ignored because fsync gives it for a file that cannot be synced, such as a pipe or
    // special file, whose writes have already succeeded.
    if (fsync(fileno(file_)) != 0 && errno != EINVAL) Fail("write", errno);
    synced_ = std::chrono::steady_clock::now();
}

bool TextFile::Close() {
    if (!file_) return Ok();
    int flushed = std::fflush(file_);
    // errno is saved at once because Sync and fclose may overwrite it before the failure is
    // recorded.
    int flushErr = errno;
    if (flushed == 0) Sync();
    int closed = std::fclose(file_);
    int closeErr = errno;
    file_ = nullptr;
    if (flushed != 0)
        Fail("write", flushErr);
    else if (closed != 0)
        Fail("close", closeErr);
    return Ok();
}

void TextFile::Fail(const char* what, int errnum) {
    if (!error_.empty()) return;  // the first failure is the one worth telling
    error_ = std::string("Can't ") + what + " " + path_ + ": " + std::strerror(errnum);
}
