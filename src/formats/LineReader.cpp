#include "LineReader.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t kChunk = 64 * 1024;

// Where `c` first stands in the `length` bytes at `start`, or `length`.
size_t Find(const char* start, size_t length, char c) {
    const void* at = std::memchr(start, c, length);
    return at ? static_cast<size_t>(static_cast<const char*>(at) - start) : length;
}

}  // namespace

LineReader::LineReader(std::FILE* file) : file_(file), buffer_(kChunk, '\0') {}

LineReader::LineReader(std::string_view text) : text_(text) {}

bool LineReader::Fill() {
    position_ = 0;
    lfAt_ = kUnknown;
    if (!file_) {
        // A text source is handed over in one piece.
        data_ = text_.data();
        length_ = text_.size();
        text_ = {};
        return length_ > 0;
    }
    data_ = buffer_.data();
    errno = 0;
    length_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (length_ == 0 && std::ferror(file_)) error_ = errno ? errno : EIO;
    return length_ > 0;
}

bool LineReader::Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        if (position_ == length_ && !Fill()) return any;
        if (skipLf_) {
            skipLf_ = false;
            if (data_[position_] == '\n') {
                ++position_;
                continue;
            }
        }
        const char* start = data_ + position_;
        size_t available = length_ - position_;
        // The next LF is looked for once and kept: lines that end at a CR must not search the
        // rest of the chunk again each time.
        if (lfAt_ == kUnknown || lfAt_ < position_)
            lfAt_ = position_ + Find(start, available, '\n');
        size_t end = Find(start, lfAt_ - position_, '\r');
        line.append(start, end);
        any = true;
        position_ += end;
        if (end == available) continue;  // the line goes on in the next chunk
        skipLf_ = data_[position_] == '\r';
        ++position_;
        return true;
    }
}
