/*
 * Tests TextFile against real files: bytes including CR LF and NUL are written unchanged over
 * truncated old contents, a failed Create leaves Write and Close failing with the path in Error,
 * and a write error caught only on flush still makes Close fail.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TempHome.h"
#include "TextFile.h"

namespace {

std::string Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(TextFileTest, WritesBytesAsTheyStandAndTruncates) {
    TempHome home;
    auto path = home.Path() / "log.txt";
    // The longer old contents show that Create truncates the file rather than writing over its
    // start.
    std::ofstream(path) << "old contents that are longer";
    TextFile file;
    ASSERT_TRUE(file.Create(path.string()));
    EXPECT_TRUE(file.Write("a\tb\r\n"));
    EXPECT_TRUE(file.Write(std::string_view("\0c", 2)));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(Contents(path), std::string("a\tb\r\n\0c", 7));
}

TEST(TextFileTest, CreationFailureIsReportedWithThePath) {
    TempHome home;
    TextFile file;
    std::string path = (home.Path() / "missing" / "log.txt").string();
    EXPECT_FALSE(file.Create(path));
    EXPECT_FALSE(file.Write("x"));
    EXPECT_FALSE(file.Close());
    EXPECT_NE(file.Error().find(path), std::string::npos) << file.Error();
}

TEST(TextFileTest, AFullDiskIsReportedAtTheLatestWhenClosing) {
    TextFile file;
    // /dev/full opens normally but fails each write with ENOSPC, so the error must appear by Close
    // even if Write buffered the line.
    ASSERT_TRUE(file.Create("/dev/full"));
    file.Write("a line\r\n");  // may be buffered; the flush must still tell
    EXPECT_FALSE(file.Close());
    EXPECT_NE(file.Error().find("No space"), std::string::npos) << file.Error();
}
