// How qv7x writes what it prints: lower-case hex as i2c-tools do, ISO 8601 wall-clock times with
// the offset, and JSON objects. All of it is locale-free.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "Failure.h"  // HexPair and HexValue, the notation of the failures

// "2026-12-13T07:45:00.123+01:00": the local wall-clock time with its offset from UTC.
std::string IsoTime(std::chrono::system_clock::time_point when);

// One JSON object, built field by field in the order given.
class JsonObject {
  public:
    JsonObject& Number(const std::string& key, long value);
    // A real as the program writes it; null when it is not finite.
    JsonObject& Real(const std::string& key, double value);
    JsonObject& Text(const std::string& key, const std::string& value);
    JsonObject& Bool(const std::string& key, bool value);
    JsonObject& Null(const std::string& key);
    JsonObject& Bytes(const std::string& key, const std::vector<uint8_t>& bytes);
    // `json` is already JSON (an object or an array).
    JsonObject& Raw(const std::string& key, const std::string& json);
    std::string Str() const { return "{" + fields_ + "}"; }

  private:
    JsonObject& Field(const std::string& key, const std::string& json);
    std::string fields_;
};

// A JSON string literal, quotes included.
std::string JsonString(const std::string& text);
