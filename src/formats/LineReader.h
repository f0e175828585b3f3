// Lines of a text file, whatever its bytes: a line ends at LF, at CR LF or at a lone CR (the
// tab-delimited text some spreadsheets save), and its text excludes the ending. NUL and every
// other byte are kept as they are. Nothing is read past the end of the source.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class LineReader {
  public:
    // Reads an open file from where it stands; the caller keeps and closes it.
    explicit LineReader(std::FILE* file);
    // Reads the bytes of `text`, which must outlive the reader.
    explicit LineReader(std::string_view text);

    // The next line; false at the end of the source (a last line without an ending is a line).
    bool Next(std::string& line);
    // True when reading the file failed (as opposed to reaching its end); ErrorNumber() says why.
    bool Failed() const { return error_ != 0; }
    int ErrorNumber() const { return error_; }

  private:
    bool Fill();

    std::FILE* file_ = nullptr;
    std::string_view text_;
    std::string buffer_;          // the file's current chunk
    const char* data_ = nullptr;  // the bytes being split: the chunk, or the whole text
    size_t position_ = 0;
    size_t length_ = 0;
    static constexpr size_t kUnknown = static_cast<size_t>(-1);
    size_t lfAt_ = kUnknown;  // the next LF at or after position_ (length_: none), once looked for
    bool skipLf_ = false;     // the last line ended at a CR: an LF right after it belongs to it
    int error_ = 0;
};
