/*
 * Formats what qv7x prints: local ISO 8601 timestamps with millisecond precision and UTC offset,
 * and JSON text. JsonObject collects already-encoded "key":value pairs in a single string, in call
 * order, and Str wraps them in braces. Each typed setter encodes its value and hands it to Field,
 * and keys always go through JsonString.
 */
#include "CliFormat.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "Conversions.h"

std::string IsoTime(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(when);
    // The +1000 and second modulo keep the result in 0..999 when the count is negative (times
    // before the epoch). For example, -1500 % 1000 is -500, which becomes 500.
    const long millis =
        static_cast<long>(duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000 +
                          1000) %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_gmtoff is in seconds. An offset of -19800 s gives -330 minutes, so away is 330 and the
    // suffix is "-05:30" (330/60 = 5, 330%60 = 30).
    const long offset = local.tm_gmtoff / 60;  // minutes east of UTC
    const long away = offset < 0 ? -offset : offset;
    char text[96];  // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ld%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, millis, offset < 0 ? '-' : '+', away / 60, away % 60);
    return text;
}

std::string JsonString(const std::string& text) {
    std::string json = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            json += escaped;
        } else {
            json += static_cast<char>(c);
        }
    }
    return json + "\"";
}

JsonObject& JsonObject::Field(const std::string& key, const std::string& json) {
    // A comma goes before every field except the first. Duplicate keys are not detected; they are
    // just appended.
    fields_ += (fields_.empty() ? "" : ",") + JsonString(key) + ":" + json;
    return *this;
}

JsonObject& JsonObject::Number(const std::string& key, long value) {
    return Field(key, std::to_string(value));
}

JsonObject& JsonObject::Real(const std::string& key, double value) {
    // JSON has no literal for NaN or infinity, so those become null.
    return Field(key, std::isfinite(value) ? FormatReal(value) : "null");
}

JsonObject& JsonObject::Text(const std::string& key, const std::string& value) {
    return Field(key, JsonString(value));
}

JsonObject& JsonObject::Bool(const std::string& key, bool value) {
    return Field(key, value ? "true" : "false");
}

JsonObject& JsonObject::Null(const std::string& key) { return Field(key, "null"); }

JsonObject& JsonObject::Bytes(const std::string& key, const std::vector<uint8_t>& bytes) {
    std::string list;
    for (uint8_t b : bytes) list += (list.empty() ? "" : ",") + std::to_string(b);
    return Field(key, "[" + list + "]");
}

JsonObject& JsonObject::Raw(const std::string& key, const std::string& json) {
    return Field(key, json);
}
