// The chip's three test-mode registers (CDh to CFh in table 0Fh): the unlock code sent, the
// registers read and written as bytes or bit by bit. None of these writes to the status box.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

struct EngHost;

struct TestModeFields {
    static constexpr int kBits = 19;
    std::array<QString, 4> unlock;     // C8h to CBh
    std::array<QString, 3> registers;  // CDh, CEh, CFh
    std::array<int, kBits> bits{};     // TMB0 to TMB18
};

// The unlock code the boxes start with: "QV7X" in ASCII (51h 56h 37h 58h), put together from its
// two-digit pieces. It is the simulated chip's code too; a real chip's code is typed over it.
std::array<QString, 4> DefaultUnlockCode();

// "&Unlock+Rd ": the unlock code into C8h-CBh of table 0Fh, then CDh-CFh read back.
void UnlockAndRead(const EngHost& host, TestModeFields& fields);
// "WrTMRegs*": the three register boxes into CDh-CFh (table 0Fh left selected by the unlock).
void WriteTestModeRegisters(const EngHost& host, TestModeFields& fields);
// "Write": the registers built from the TMB check boxes.
void WriteTestModeBits(const EngHost& host, TestModeFields& fields);
