// The loader's reading of any bytes (line ends, NUL, binary, a 100 MB file) and ParseDataLine,
// on a chip in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "DataLine.h"
#include "LineReader.h"
#include "MemoryChipBus.h"
#include "MemoryMap.h"
#include "ProgramLoader.h"
#include "RecordingReport.h"
#include "TempHome.h"

namespace {

// One expected outcome of ParseDataLine: whether it accepts the line, the address and data it
// stores, and the data's low eight bits.
struct ParseCase {
    std::string line;
    bool ok;
    uint32_t address, data;
    uint8_t low;
};

// Splits text with LineReader as the loader does, keeping each line without its end.
std::vector<std::string> Lines(std::string_view text) {
    LineReader reader(text);
    std::vector<std::string> lines;
    for (std::string line; reader.Next(line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(ParseDataLine, TwoRunsOfDigitsAnythingBetween) {
    // A run of digits too large to keep is stored as this marker; the cases expect it for
    // 4294967295 as well as for longer runs.
    const uint32_t big = DataLine::kTooLarge;
    // Signs, letters and separators between the runs are skipped: "-5 -6" gives 5 and 6, "A2h"
    // gives 2, and anything after the second run is ignored. Data 300 keeps 300 but its low byte
    // is 300 - 256 = 44.
    const ParseCase cases[] = {
        {"5\t7", true, 5, 7, 7},
        {"127\t1\t\t7F\t01", true, 127, 1, 1},
        {"128\t255\t\t-40", true, 128, 255, 255},
        {"x 12, 34 tail 56", true, 12, 34, 34},
        {"-5 -6", true, 5, 6, 6},
        {"140\tA2h", true, 140, 2, 2},
        {"140\t300", true, 140, 300, 44},
        {"4294967295\t1", true, big, 1, 1},
        {"99999999999999999999999\t256", true, big, 256, 0},
        {"5", false, 0, 0, 0},
        {"5\t", false, 0, 0, 0},
        {"no digits", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {std::string("1\0002", 3), true, 1, 2, 2},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.line);
        DataLine d;
        // Preset to 77 so that the refused cases show ParseDataLine resets the address to zero
        // rather than leaving it.
        d.address = 77;
        EXPECT_EQ(ParseDataLine(c.line, d), c.ok);
        EXPECT_EQ(d.address, c.address);
        EXPECT_EQ(d.data, c.data);
        EXPECT_EQ(d.dataLow, c.low);
    }
}

TEST(ParseDataLine, TheLowEightBitsOfALongRunAreExact) {
    DataLine d;
    // 10^30 = 2^30 * 5^30: its low eight bits are 0; 10^30 + 300 ends in 0x2C.
    ASSERT_TRUE(ParseDataLine("1 1000000000000000000000000000300", d));
    EXPECT_EQ(d.data, DataLine::kTooLarge);
    EXPECT_EQ(d.dataLow, 0x2C);
}

TEST(LineReaderTest, EveryLineEndAndNoneEnds) {
    EXPECT_EQ(Lines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // A CR followed by CR LF is two line ends: the lone CR closes an empty line between "a" and
    // "b".
    EXPECT_EQ(Lines("a\r\r\nb"), (std::vector<std::string>{"a", "", "b"}));
    // Two LFs give two empty lines; a final end does not add a third.
    EXPECT_EQ(Lines("\n\n"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Lines("x"), (std::vector<std::string>{"x"}));
    EXPECT_EQ(Lines(""), (std::vector<std::string>{}));
    // A NUL byte stays inside the line and does not end it.
    EXPECT_EQ(Lines(std::string("a\0b\r\n", 5)),
              (std::vector<std::string>{std::string("a\0b", 3)}));
}

TEST(LineReaderTest, ACrLfSplitAcrossTheReadChunkIsOneEnd) {
    TempHome home;
    auto path = home.Path() / "split.txt";
    // First-line lengths either side of 65536 put the CR LF pair at different offsets from a 64
    // KiB boundary; each way it must give one line end and no extra empty line.
    for (size_t first : {65535u, 65536u, 65534u}) {
        std::string text(first, 'x');
        text += "\r\nnext\r";
        std::ofstream(path, std::ios::binary) << text;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        LineReader reader(file);
        std::string line;
        ASSERT_TRUE(reader.Next(line));
        EXPECT_EQ(line.size(), first);
        ASSERT_TRUE(reader.Next(line));
        EXPECT_EQ(line, "next");
        // The trailing lone CR ends "next", and nothing follows it.
        EXPECT_FALSE(reader.Next(line));
        EXPECT_FALSE(reader.Failed());
        std::fclose(file);
    }
}

class LoaderFormatTest : public ::testing::Test {
  protected:
    // Runs a fresh loader over in-memory text and keeps its FirstError, which is zero in the cases
    // here that program without complaint.
    void Load(std::string_view text, int variant = Variant::kQV7A) {
        ProgramLoader loader(bus, variant, report);
        loader.Begin();
        LineReader lines(text);
        loader.Load(lines, "memory");
        first = loader.FirstError();
    }
    void LoadFile(const std::filesystem::path& path) {
        ProgramLoader loader(bus, Variant::kQV7A, report);
        loader.Begin();
        ASSERT_TRUE(loader.LoadFile(path.string()));
        first = loader.FirstError();
    }

    TempHome home;
    MemoryChipBus bus;
    RecordingReport report;
    int first = -1;
};

TEST_F(LoaderFormatTest, CrOnlyAndLfOnlyFilesProgramAlike) {
    for (std::string_view text : {"main device\r5\t7\r6\t8\r", "main device\n5\t7\n6\t8\n",
                                  "main device\r\n5\t7\r\n6\t8"}) {
        // Resets the fake chip so each line-ending style starts from empty registers and an empty
        // log.
        bus = {};
        Load(text);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(bus.lower[5], 7);
        EXPECT_EQ(bus.lower[6], 8);
        EXPECT_EQ(bus.Count('Z'), 2u) << "a pause after each write";
    }
}

// A source that gives its first bytes and then fails, as a disk or a network share can.
std::FILE* FailingAfter(const std::string& text) {
    // The cookie: the text still to hand out and how far reads have got; the close hook deletes
    // it.
    struct Source {
        std::string text;
        size_t at = 0;
    };
    cookie_io_functions_t io{};
    // Hands out the text in whatever sizes stdio asks for, then returns -1 with errno set to EIO
    // instead of 0, so the end of the data shows as a read error rather than end-of-file.
    io.read = [](void* cookie, char* buffer, size_t size) -> ssize_t {
        auto* source = static_cast<Source*>(cookie);
        if (source->at >= source->text.size()) {
            errno = EIO;
            return -1;
        }
        size_t n = std::min(size, source->text.size() - source->at);
        std::copy_n(source->text.data() + source->at, n, buffer);
        source->at += n;
        return static_cast<ssize_t>(n);
    };
    io.close = [](void* cookie) {
        delete static_cast<Source*>(cookie);
        return 0;
    };
    // fopencookie is a glibc extension; from here the stream holds the Source, and fclose frees it
    // through the close hook.
    return fopencookie(new Source{text}, "r", io);
}

TEST_F(LoaderFormatTest, AReadErrorPartwayKeepsWhatWasProgrammedAndSaysSo) {
    std::FILE* file = FailingAfter("main device\r\n5\t7\r\n6\t8\r\n");
    ASSERT_NE(file, nullptr);
    ProgramLoader loader(bus, Variant::kQV7A, report);
    loader.Begin();
    LineReader lines(file);
    loader.Load(lines, "the file");
    std::fclose(file);
    EXPECT_TRUE(loader.ReadFailed());
    EXPECT_EQ(bus.lower[5], 7);
    EXPECT_EQ(bus.lower[6], 8) << "what arrived before the error is programmed";
    EXPECT_TRUE(report.status.ends_with("Can't read file.\r\n")) << report.status;
    // The message ends with the system's text for EIO, the errno the failing source set.
    EXPECT_EQ(report.messages.back(), "Can't read the file: " + std::string(std::strerror(EIO)));
}

TEST_F(LoaderFormatTest, ALookUpTableWhoseSelectionCannotBeReadIsNotPutBack) {
    std::string text = "Table 2\n";
    // Seventy-two entries, addresses 128 to 199, for table 2, while 7Fh holds 1 beforehand.
    for (int a = 128; a < 200; ++a) text += std::to_string(a) + "\t9\n";
    bus.lower[0x7F] = 1;
    // Only reads of 7Fh fail, so the loader cannot learn which selection to restore.
    bus.fails = [](const MemoryChipBus::Access& a, size_t) {
        return a.kind == 'R' && a.address == 0x7F;
    };
    Load(text);
    EXPECT_EQ(first, 220);
    EXPECT_EQ(bus.At(2, 0x80), 9) << "the blocks themselves went through";
    for (const auto& access : bus.log) {
        if (access.kind == 'W' && access.address == 0x7F) {
            // Any write to 7Fh may only select table 2; a write of the old value 1, which was
            // never read, would fail here.
            EXPECT_EQ(access.data[0], 2) << "only the selection itself";
        }
    }
    // Busy is switched on once and off once over the whole load.
    EXPECT_EQ(report.busyChanges, "+-");
}

TEST_F(LoaderFormatTest, BinaryBytesAndA100MegabyteFileEndCleanly) {
    auto path = home.Path() / "big.bin";
    {
        std::ofstream out(path, std::ios::binary);
        // A fixed seed makes the 100 MB of random bytes the same on every run.
        std::mt19937 random(7);
        std::string chunk(1 << 20, '\0');
        for (int mb = 0; mb < 100; ++mb) {
            for (char& c : chunk) c = static_cast<char>(random());
            out << chunk;
        }
    }
    LoadFile(path);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(report.status.ends_with("Done.\r\n"));
    EXPECT_EQ(bus.Count('W'), 0u);
}

TEST_F(LoaderFormatTest, A100MegabyteFileOfShortCrOnlyLinesReadsInOnePass) {
    auto path = home.Path() / "cr.txt";
    {
        std::ofstream out(path, std::ios::binary);
        std::string chunk;
        while (chunk.size() < (1u << 20)) chunk += "12\t34\r";
        for (int mb = 0; mb < 100; ++mb) out << chunk;
        out << "main device\r5\t7\r";
    }
    LoadFile(path);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(bus.lower[5], 7) << "the last line was reached";
}

TEST_F(LoaderFormatTest, A100MegabyteLineOfDigitsIsOneRefusedDataLine) {
    auto path = home.Path() / "digits.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << "Table 2\n";
        // One line of about 100 MB of digits under Table 2: it must be refused as a single bad
        // data line, with nothing written, rather than overflow or be split.
        std::string chunk(1 << 20, '1');
        for (int mb = 0; mb < 100; ++mb) out << chunk;
    }
    LoadFile(path);
    EXPECT_EQ(first, 210);
    EXPECT_TRUE(report.status.ends_with("Parse Error...Table 2\r\nDone.\r\n"));
    EXPECT_EQ(bus.Count('W'), 0u);
}
