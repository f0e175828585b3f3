// The file system's part: a chosen path on another file system, a path that cannot be written, a
// data folder that cannot be made, a disk that refuses a write. Nothing is lost or half-written
// without a word.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "FilePageFixture.h"

namespace {

// A temporary folder on the machine's memory file system, removed with the object.
class ShmFolder {
  public:
    ShmFolder() {
        // mkdtemp fills in the six X's in place and returns null on failure; path_ then stays
        // empty, and the tests take an empty Path() as a sign to skip.
        std::string pattern = "/dev/shm/qv7x-test-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ShmFolder() {
        // The error_code overload of remove_all keeps the destructor from throwing when the folder
        // is already gone or cannot be removed.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Returns the device ID of the file system that holds `path`, or 0 when stat fails. Two paths on
// one device compare equal, so the tests use this to tell whether a move would cross file systems.
// If both stats fail, both give 0 and the test skips.
dev_t DeviceOf(const std::filesystem::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_dev : 0;
}

// Files may grow to `bytes` only while it lives; a write beyond fails with EFBIG.
class FileSizeLimit {
  public:
    // The current limit and the old SIGXFSZ handler are saved first so the destructor can restore
    // both. Ignoring SIGXFSZ makes an oversized write fail with EFBIG instead of letting the
    // signal's default action end the test process. Only the soft limit is lowered, so the later
    // restore is always allowed.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    sighandler_t previous_;
};

}  // namespace

class FileSystemTest : public FilePageTest {
  protected:
    // A complete dump of every area, as the fixed file holds it before the dialog.
    void DumpAll() {
        Tick({"dumpMain", "dumpSettings", "dumpResistor0", "dumpResistor1", "dumpTable0"});
        Click("dump");
    }
};

// The first dump, with the dialog cancelled, goes to the fixed path and serves as the reference.
// The second dump goes to a chosen path on the memory file system, so the file has to be copied
// rather than renamed.
TEST_F(FileSystemTest, AChosenPathOnAnotherFileSystemGetsTheWholeFile) {
    ShmFolder other;
    if (other.Path().empty() || DeviceOf(other.Path()) == DeviceOf(home.Path()))
        GTEST_SKIP() << "no second file system here";
    OpenFile();
    CancelFileDialog();
    DumpAll();
    const std::string complete = ReadAll(DumpFile());
    ClearRecords();
    std::filesystem::path chosen = other.Path() / "dump.txt";
    AnswerFileDialog(chosen);
    DumpAll();
    std::string moved = ReadAll(chosen);
    // Only the size and everything from the first line break on are compared, because the title
    // line carries the dump's time.
    EXPECT_EQ(moved.size(), complete.size());
    EXPECT_EQ(moved.substr(moved.find("\r\n")), complete.substr(complete.find("\r\n")));
    EXPECT_FALSE(std::filesystem::exists(DumpFile())) << "removed once copied";
    EXPECT_EQ(LastStatusLine(), WrittenTo(chosen));
    EXPECT_TRUE(ui.messages.isEmpty());
    // Exactly one entry in the folder means the copy left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(other.Path()), {}), 1)
        << "no temporary file left beside it";
}

TEST_F(FileSystemTest, ATemplateIsNotReplacedOnAnotherFileSystemEither) {
    ShmFolder other;
    if (other.Path().empty() || DeviceOf(other.Path()) == DeviceOf(home.Path()))
        GTEST_SKIP() << "no second file system here";
    OpenFile();
    std::filesystem::path chosen = other.Path() / "mine.txt";
    WriteAll(chosen, "mine");
    AnswerFileDialog(chosen);
    Click("genTemplate");
    EXPECT_EQ(ReadAll(chosen), "mine");
    EXPECT_TRUE(std::filesystem::exists(TemplateFile()));
    EXPECT_EQ(ui.messages.size(), 1);
}

TEST_F(FileSystemTest, APathThatCannotBeWrittenKeepsTheDumpAtTheFixedPath) {
    OpenFile();
    // The parent folder does not exist, so opening the chosen file fails with ENOENT. The message
    // must name both paths and the system's error text.
    std::filesystem::path chosen = home.Path() / "no such folder" / "dump.txt";
    AnswerFileDialog(chosen);
    DumpAll();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(QString::fromStdString(chosen.string())));
    EXPECT_TRUE(ui.messages[0].contains("No such file or directory"));
    EXPECT_TRUE(ui.messages[0].contains(QString::fromStdString(DumpFile().string())));
    EXPECT_FALSE(StatusText().contains("Written to"));
    // The dump's last row gives table 3's byte at FFh in decimal and in hex. For example, a value
    // of 171 ends the file with "255\t171\t\tFF\tAB\r\n", which shows that the dump at the fixed
    // path is complete.
    const int last = hw.sim.PeekTable(3, 0xFF);
    EXPECT_TRUE(
        ReadAll(DumpFile())
            .ends_with(QString::asprintf("255\t%d\t\tFF\t%02X\r\n", last, last).toStdString()))
        << "complete";
}

TEST_F(FileSystemTest, ADataFolderThatCannotBeMadeIsToldForEveryTool) {
    OpenFile();
    // A plain file sits where the data folder belongs, so creating that folder fails for both the
    // dump and the template. Neither of them reaches the save dialog.
    WriteAll(home.Data(), "a file where the folder belongs");
    Tick({"dumpMain"});
    Click("dump");
    EXPECT_EQ(LastStatusLine(), "Can't open file.");
    Click("genTemplate");
    EXPECT_EQ(Status(), QStringList({"Generating template. . .", "Can't open file.", ""}));
    ASSERT_EQ(ui.messages.size(), 2);
    for (const QString& message : ui.messages)
        EXPECT_TRUE(message.contains(QString::fromStdString(home.Data().string())))
            << message.toStdString();
    EXPECT_TRUE(ui.fileDialogFolders.isEmpty());
}

TEST_F(FileSystemTest, ADiskThatRefusesAWriteIsToldTheFileKeepsWhatWasWrittenAndTheChipIsPutBack) {
    OpenFile();
    hw.sim.PokeLower(Reg::kTableSelect, 0x01);
    CancelFileDialog();
    DumpAll();
    const std::string complete = ReadAll(DumpFile());
    ClearRecords();
    ui.fileDialogFolders.clear();
    {
        // The limit lives only inside this block, so reading the partial file afterwards is not
        // affected by it.
        FileSizeLimit limit(4096);
        DumpAll();
    }
    std::string partial = ReadAll(DumpFile());
    EXPECT_EQ(partial.size(), 4096u);
    // The title's time may differ between the two dumps; the rest must be the same bytes.
    size_t body = partial.find("\r\n");
    // The same number of body bytes are compared in both files. For example, a 40-byte title line
    // gives body = 40, and the 4056 bytes from there must match the complete dump at its own first
    // line break.
    EXPECT_EQ(partial.substr(body), complete.substr(complete.find("\r\n"), partial.size() - body));
    EXPECT_EQ(LastStatusLine(), "Can't write file.");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains("File too large")) << ui.messages[0].toStdString();
    EXPECT_TRUE(ui.fileDialogFolders.isEmpty()) << "an incomplete file is not offered";
    EXPECT_TRUE(Traffic().ends_with(wire::Write(0x7F, {0x01})));
    EXPECT_EQ(hw.sim.PeekLower(Reg::kTableSelect), 0x01);
}

// Unlike the template, a dump overwrites a file that already exists at the chosen path.
TEST_F(FileSystemTest, ADumpReplacesAConfirmedFile) {
    OpenFile();
    std::filesystem::path chosen = Chosen("old.txt");
    WriteAll(chosen, "old");
    AnswerFileDialog(chosen);
    Tick({"dumpMain"});
    Click("dump");
    EXPECT_TRUE(ReadAll(chosen).starts_with("QV7A Memory Map\t"));
    EXPECT_EQ(LastStatusLine(), WrittenTo(chosen));
}
