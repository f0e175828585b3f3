// The small pieces every comma- or tab-separated text the program reads shares.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "DataLine.h"
#include "LineReader.h"

// The fields of a line between `separator`s (an empty line is one empty field).
inline std::vector<std::string_view> SplitFields(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t at = line.find(separator, start);
        fields.push_back(line.substr(start, at == line.npos ? line.npos : at - start));
        if (at == line.npos) return fields;
        start = at + 1;
    }
}

inline std::string LineFault(int number, const std::string& what) {
    return "Line " + std::to_string(number) + ": " + what;
}

inline std::string ReadFault(const LineReader& lines) {
    return std::string("Can't read file: ") + std::strerror(lines.ErrorNumber());
}

// A heading is a first line that does not begin with a number.
inline bool IsHeadingLine(std::string_view line, int number) {
    const size_t at = line.find_first_not_of(" \t");
    return number == 1 && at != line.npos && !IsDecimalDigit(line[at]) && line[at] != '-' &&
           line[at] != '+' && line[at] != '.';
}

inline bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t\r") == line.npos;
}

// The line without the CR a file with CR LF endings leaves when read by other means.
inline std::string WithoutCr(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Reads the next line that holds data into `line`, without its CR, past blank lines and a
// heading; `number` counts every line read, so it is the line's number (start it at 0).
inline bool NextDataLine(LineReader& lines, std::string& line, int& number) {
    while (lines.Next(line)) {
        ++number;
        line = WithoutCr(line);
        if (!IsBlankLine(line) && !IsHeadingLine(line, number)) return true;
    }
    return false;
}
