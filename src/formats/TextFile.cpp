#include "TextFile.h"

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
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) Fail("write", errno);
    return Ok();
}

bool TextFile::Close() {
    if (!file_) return Ok();
    int flushed = std::fflush(file_);
    int flushErr = errno;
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
