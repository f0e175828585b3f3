// A chip in memory behind the file tools' ChipBus: lower memory and tables paged in by 7Fh, every
// access recorded, and failures on request. The fuzzer and the format tests use it; it needs
// neither a board nor a test framework.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ChipBus.h"

class MemoryChipBus : public ChipBus {
  public:
    struct Access {
        char kind;  // 'P' presence, 'R' read, 'W' write, 'Z' pause
        uint8_t address;
        std::vector<uint8_t> data;  // written, or read
        bool ok;
    };

    bool present = true;
    bool keepLog = true;  // false: only counts (the fuzzer's long runs)
    // Decides, for each read or write in turn (counted from 0), whether it fails.
    std::function<bool(const Access&, size_t index)> fails;
    std::vector<Access> log;
    std::array<uint8_t, 128> lower{};
    std::map<int, std::array<uint8_t, 128>> tables;

    bool Present() override {
        Keep({'P', 0, {}, present});
        return present;
    }
    bool Read(uint8_t address, size_t count, std::vector<uint8_t>& bytes) override {
        bytes.assign(count, 0);
        for (size_t i = 0; i < count; ++i) bytes[i] = At(static_cast<uint8_t>(address + i));
        return Record({'R', address, bytes, true});
    }
    bool Write(uint8_t address, const std::vector<uint8_t>& data) override {
        Access access{'W', address, data, true};
        bool ok = Record(access);
        if (ok)
            for (size_t i = 0; i < data.size(); ++i)
                Store(static_cast<uint8_t>(address + i), data[i]);
        return ok;
    }
    void Pause(int milliseconds) override {
        Keep({'Z', static_cast<uint8_t>(milliseconds), {}, true});
    }

    uint8_t& At(int table, uint8_t address) { return tables[table][address & 0x7F]; }
    size_t Count(char kind) const { return counts_[static_cast<unsigned char>(kind)]; }

  private:
    uint8_t At(uint8_t address) {
        return address < 0x80 ? lower[address] : At(lower[0x7F], address);
    }
    void Store(uint8_t address, uint8_t value) {
        if (address < 0x80)
            lower[address] = value;
        else
            At(lower[0x7F], address) = value;
    }
    bool Record(Access access) {
        if (fails && fails(access, transfers_++)) access.ok = false;
        bool ok = access.ok;
        Keep(std::move(access));
        return ok;
    }
    void Keep(Access access) {
        ++counts_[static_cast<unsigned char>(access.kind)];
        if (keepLog) log.push_back(std::move(access));
    }

    size_t transfers_ = 0;
    std::array<size_t, 256> counts_{};
};
