// "Dump" on the File tab: the file byte for byte, the status lines, the table select saved and put
// back, blank data without a board, the abort, and the save dialog with the move.
#include <QRegularExpression>
#include <chrono>
#include <thread>

#include "FilePageFixture.h"

using namespace std::chrono_literals;

namespace {

// Each section heading is followed by one row per address; the look-up table heading adds a
// temperature column.
constexpr const char* kHeading = "Address(dec)\tData(dec)\t\tAddress(hex)\tData(hex)\r\n";
constexpr const char* kLutHeading =
    "Address(dec)\tData(dec)\t\tAddress(hex)\tData(hex)\t\tTemp(deg C)\r\n";

// Address and data in decimal, then both as two upper-case hex digits: address 200 with data 5
// gives 200, 5, C8, 05.
std::string Row(int address, int data) {
    return QString::asprintf("%d\t%d\t\t%02X\t%02X\r\n", address, data, address, data)
        .toStdString();
}

// Rows of a look-up table: 72 with their temperature, then 56 without.
std::string LutRows(const std::function<int(int)>& data) {
    std::string rows;
    for (int a = 128; a < 256; ++a) {
        std::string row = Row(a, data(a));
        // The temperature is put before the row's CRLF for addresses below 200, two degrees apart
        // from -40: 128 gives -40 and 199 gives 102, so 72 rows carry one.
        if (a < 200) row.insert(row.size() - 2, "\t\t" + std::to_string(-40 + 2 * (a - 128)));
        rows += row;
    }
    return rows;
}

std::string Rows(int first, int count, const std::function<int(int)>& data) {
    std::string rows;
    // Rows for count addresses from first, each datum taken from data(address).
    for (int a = first; a < first + count; ++a) rows += Row(a, data(a));
    return rows;
}

// The title with any time: "QV7A Memory Map\tM/D/YYYY\tH:MM:SS\tV1.0".
void ExpectTitle(const std::string& line, const std::string& model) {
    // Month 1-12, day 1-31, a year 20xx and an unpadded hour 0-23; the model is escaped so it is
    // matched literally, and the line must end in CRLF.
    QRegularExpression pattern(QString::fromStdString(
        "^" + QRegularExpression::escape(QString::fromStdString(model)).toStdString() +
        " Memory Map\\t([1-9]|1[0-2])/([1-9]|[12][0-9]|3[01])/20[0-9][0-9]\\t"
        "([0-9]|1[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\\tV1\\.0\\r\\n$"));
    EXPECT_TRUE(pattern.match(QString::fromStdString(line)).hasMatch()) << line;
}

// Splits the file after its title line.
std::pair<std::string, std::string> TitleAndBody(const std::string& file) {
    size_t end = file.find("\r\n");
    // Without a CRLF the whole file counts as the title and the body is empty.
    if (end == std::string::npos) return {file, ""};
    // The title keeps its CRLF so ExpectTitle can anchor on it.
    return {file.substr(0, end + 2), file.substr(end + 2)};
}

}  // namespace

class DumpTest : public FilePageTest {
  protected:
    // Fills lower memory and all six tables with values that differ by address and table, leaving
    // table 1's device address alone; records are cleared last so this filling never shows in
    // Traffic().
    void Pattern() {
        for (int a = 0; a < 128; ++a) hw.sim.PokeLower(a, (a * 7 + 3) & 0xFF);
        // Written after the lower-memory loop so the select byte is 01h, not the pattern's value.
        hw.sim.PokeLower(Reg::kTableSelect, 0x01);
        for (int t : {0, 1, 2, 3, 4, 5})
            for (int a = 128; a < 256; ++a)
                if (!(t == 1 && a == Reg::kDeviceAddress))  // the chip must keep answering
                    hw.sim.PokeTable(t, a, (a * 3 + t * 17) & 0xFF);
        ClearRecords();
    }
};

TEST_F(DumpTest, MainDeviceOnlyWritesItsRowsReadsOnceAndPutsTheTableSelectBack) {
    OpenFile();
    Pattern();
    // Queued before the click so the dump's save dialog takes this path.
    AnswerFileDialog(Chosen("main.txt"));
    Tick({"dumpMain"});
    Click("dump");

    auto [title, body] = TitleAndBody(ReadAll(Chosen("main.txt")));
    ExpectTitle(title, "QV7A");
    // A blank line after the title, then the section name, the heading and 128 rows.
    EXPECT_EQ(body, std::string("\r\nMain Device\r\n") + kHeading +
                        Rows(0, 128, [&](int a) { return hw.sim.PeekLower(a); }));
    EXPECT_FALSE(std::filesystem::exists(DumpFile())) << "moved, not copied";
    EXPECT_EQ(Status(), QStringList({"Dumping Memory to File. . .", "Main Device...done.",
                                     WrittenTo(Chosen("main.txt")), ""}));
    using namespace wire;
    // The table select read once up front, the main device read in one 128-byte transfer, then the
    // saved select written back.
    EXPECT_EQ(Traffic(), Join({kPresent, kPresent, Read(0x7F), kPresent, Read(0x00, 128), kPresent,
                               Write(0x7F, {0x01})}));
    // The save dialog opens on the fixed dump path.
    EXPECT_EQ(ui.fileDialogFolders, QStringList({QString::fromStdString(DumpFile().string())}));
    EXPECT_EQ(ui.replaceConfirmations, std::vector<bool>({true}));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(DumpTest, QV7BDeviceSettingsAreTable3RowsUpToB7hWithTheSelectionRestored) {
    OpenFile(Variant::kQV7B);
    Pattern();
    // A select value other than the one the dump uses, so its restoring can be seen.
    hw.sim.PokeLower(Reg::kTableSelect, 0x05);
    ClearRecords();
    AnswerFileDialog(Chosen("settings.txt"));
    Tick({"dumpSettings"});
    EXPECT_EQ(Find<QCheckBox>(Page(), "dumpSettings")->text(), "Device Settings (Table 3)");
    Click("dump");

    auto [title, body] = TitleAndBody(ReadAll(Chosen("settings.txt")));
    ExpectTitle(title, "QV7B");
    // Device settings run from 80h to B7h: 56 rows from 128.
    EXPECT_EQ(body, std::string("\r\nTable 3\r\n") + kHeading +
                        Rows(128, 56, [&](int a) { return hw.sim.PeekTable(3, a); }));
    using namespace wire;
    // Table 3 is selected before the read and the saved 05h written back after it.
    EXPECT_EQ(Traffic(), Join({kPresent, kPresent, Read(0x7F), kPresent, Write(0x7F, {3}),
                               Read(0x80, 56), kPresent, Write(0x7F, {0x05})}));
    EXPECT_EQ(hw.sim.PeekLower(Reg::kTableSelect), 0x05);
    EXPECT_EQ(Status().mid(0, 2), QStringList({"Dumping Memory to File. . .", "Table 3...done."}));
}

TEST_F(DumpTest, CheckBoxesFollowTheModel) {
    const std::vector<std::pair<int, QStringList>> cases = {
        {Variant::kQV7A,
         {"Main Device (0-7Fh)", "Device Settings (Table 1)", "Resistor 0 LUT (Table 2)",
          "Resistor 1 LUT (Table 3)", "Aux (Table 0, ADEN=1)"}},
        {Variant::kQV7B,
         {"Main Device (0-7Fh)", "Device Settings (Table 3)", "Resistor 0 LUT (Table 4)",
          "Resistor 1 LUT (Table 5)", "Aux (Table 0, ADEN=1)"}}};
    // Boxes come unticked and in this order from the top; between models only the table numbers
    // differ, and the status box starts empty.
    for (const auto& [variant, labels] : cases) {
        OpenFile(variant);
        QStringList shown;
        for (QCheckBox* box : Page()->findChildren<QCheckBox*>()) {
            shown << box->text();
            EXPECT_FALSE(box->isChecked());
        }
        EXPECT_EQ(shown, labels) << "in this order from the top";
        EXPECT_TRUE(StatusText().isEmpty());
    }
}

TEST_F(DumpTest, AllFiveWithoutABoardAreBlankAndComplete) {
    OpenWithoutBoard(Variant::kQV7A);
    AnswerFileDialog(Chosen("blank.txt"));
    Tick({"dumpMain", "dumpSettings", "dumpResistor0", "dumpResistor1", "dumpTable0"});
    Click("dump");

    // Without a board every datum is zero.
    auto zero = [](int) { return 0; };
    auto [title, body] = TitleAndBody(ReadAll(Chosen("blank.txt")));
    ExpectTitle(title, "QV7A");
    // Table 0 has all 128 addresses, table 1 has 56, the two look-up tables 128 each with
    // temperatures; a look-up section adds its resistor after two tabs.
    EXPECT_EQ(body, std::string("\r\nMain Device\r\n") + kHeading + Rows(0, 128, zero) +
                        "\r\nTable 0\r\n" + kHeading + Rows(128, 128, zero) + "\r\nTable 1\r\n" +
                        kHeading + Rows(128, 56, zero) + "\r\nTable 2\t\tResistor 0\r\n" +
                        kLutHeading + LutRows(zero) + "\r\nTable 3\t\tResistor 1\r\n" +
                        kLutHeading + LutRows(zero));
    // The missing board is reported, and every section still ends as done.
    EXPECT_EQ(Status(), QStringList({"Dumping Memory to File. . .", "Eval board not found.",
                                     "Generating blank data.", "Main Device...done.",
                                     "Table 0...done.", "Table 1...done.", "Table 2...done.",
                                     "Table 3...done.", WrittenTo(Chosen("blank.txt")), ""}));
}

// A board that was there at the start and is lost before table 0 (its presence test answers
// "not ready", or the line hangs up): the failed-transfer ending, never zeros shown as done.
TEST_F(DumpTest, ABoardLostPartwayEndsWithTheCommunicationError) {
    // Requests before table 0's presence test: 2 presence tests, the 7Fh read (7), the main
    // device's presence test and read (1 + 134).
    constexpr int kBeforeTable0 = 2 + 7 + 1 + 134;
    // Table 0's presence test is the fourth, after two at the start and the main device's; hanging
    // up after kBeforeTable0 requests stops the bus at the same point.
    const std::pair<const char*, std::function<void(sim::BoardSim&)>> cases[] = {
        {"not ready", [](sim::BoardSim& b) { b.SetStatusByteAt(4, 0x0A); }},
        {"hung up", [](sim::BoardSim& b) { b.HangUpAfter(kBeforeTable0); }},
    };
    for (const auto& [name, lose] : cases) {
        SCOPED_TRACE(name);
        OpenFile();
        Pattern();
        lose(hw.sim);
        AnswerFileDialog(Chosen("never.txt"));
        Tick({"dumpMain", "dumpTable0", "dumpSettings"});
        Click("dump");

        // The failed dump stays at the fixed path, since the save dialog is never shown.
        auto [title, body] = TitleAndBody(ReadAll(DumpFile()));
        // Table 0 is still written out with zero rows before the error line, and no later section
        // follows.
        EXPECT_EQ(body, std::string("\r\nMain Device\r\n") + kHeading +
                            Rows(0, 128, [&](int a) { return hw.sim.PeekLower(a); }) +
                            "\r\nTable 0\r\n" + kHeading + Rows(128, 128, [](int) { return 0; }) +
                            "Communication errors occured while reading.\r\n");
        EXPECT_EQ(Status(), QStringList({"Dumping Memory to File. . .", "Main Device...done.",
                                         "Communication Error.", "Exiting.", ""}));
        EXPECT_FALSE(std::filesystem::exists(Chosen("never.txt")));
    }
}

TEST_F(DumpTest, LookUpTableRowsCarryTheirTemperatureUpToC7h) {
    OpenFile();
    Pattern();
    AnswerFileDialog(Chosen("lut.txt"));
    // On the QV7A resistor 1 is table 3.
    Tick({"dumpResistor1"});
    Click("dump");
    auto [title, body] = TitleAndBody(ReadAll(Chosen("lut.txt")));
    EXPECT_EQ(body, std::string("\r\nTable 3\t\tResistor 1\r\n") + kLutHeading +
                        LutRows([&](int a) { return hw.sim.PeekTable(3, a); }));
    EXPECT_NE(body.find("199\t"), std::string::npos);
    // Row 199 ends with 102 degrees and row 200 follows with no temperature.
    EXPECT_NE(body.find("\t\t102\r\n200\t"), std::string::npos) << "200 has no temperature";
}

TEST_F(DumpTest, NothingTickedWritesNoFile) {
    OpenFile();
    Click("dump");
    // The trailing empty entry comes from the status text ending in a line break.
    EXPECT_EQ(Status(), QStringList({"Dumping Memory to File. . .", "No memory selected.", ""}));
    EXPECT_FALSE(std::filesystem::exists(DumpFile()));
    EXPECT_EQ(Traffic(), "");
    EXPECT_TRUE(ui.fileDialogFolders.isEmpty());
}

TEST_F(DumpTest, CancelledSaveLeavesTheFileAtTheFixedPath) {
    OpenFile();
    Pattern();
    // A cancelled save is an empty answer.
    CancelFileDialog();
    Tick({"dumpMain"});
    Click("dump");
    EXPECT_TRUE(std::filesystem::exists(DumpFile()));
    EXPECT_TRUE(StatusText().endsWith("Main Device...done.\n" + WrittenTo(DumpFile())))
        << "no line end after the path: " << StatusText().toStdString();
}

TEST_F(DumpTest, ABusFailureInTable0EndsTheFileWithTheErrorLineAndLeavesTable0Selected) {
    OpenFile();
    Pattern();
    hw.sim.SetLateBy(2ms);  // room for the fault below to land inside table 0's long read
    // Requests before table 0's read: 2 presence tests, the 7Fh read (7), the main device's
    // presence test and read (1 + 134), table 0's presence test and selection (1 + 5).
    constexpr size_t kTable0Read = 2 + 7 + 1 + 134 + 1 + 5;
    // Waits for two requests into table 0's read, then drops one answer; if they never come within
    // 10 s the bus is left alone.
    std::thread fault([this] {
        if (hw.sim.WaitForRequests(kTable0Read + 2, 10s)) hw.sim.DropAnswers(1);
    });
    const std::string mainSection = std::string("\r\nMain Device\r\n") + kHeading +
                                    Rows(0, 128, [&](int a) { return hw.sim.PeekLower(a); });
    AnswerFileDialog(Chosen("never.txt"));
    Tick({"dumpMain", "dumpTable0", "dumpSettings"});
    Click("dump");
    // Joined before any check so the fault thread cannot touch the board afterwards.
    fault.join();
    hw.sim.SetLateBy(0ms);

    std::string file = ReadAll(DumpFile());
    EXPECT_EQ(TitleAndBody(file).second.substr(0, mainSection.size()), mainSection);
    std::string table0 = std::string("\r\nTable 0\r\n") + kHeading;
    size_t at = file.find(table0);
    ASSERT_NE(at, std::string::npos);
    std::string rest = file.substr(at + table0.size());
    // Table 0's 128 rows and the error line each end in a line feed: 129.
    EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 128 + 1);
    EXPECT_TRUE(rest.ends_with("\r\nCommunication errors occured while reading.\r\n"));
    EXPECT_EQ(file.find("Table 1"), std::string::npos);
    EXPECT_EQ(Status(), QStringList({"Dumping Memory to File. . .", "Main Device...done.",
                                     "Communication Error.", "Exiting.", ""}));
    EXPECT_TRUE(ui.fileDialogFolders.isEmpty()) << "no save dialog after an abort";
    EXPECT_FALSE(std::filesystem::exists(Chosen("never.txt")));
    // Table 0 stays selected as set for its read; no restore write is made.
    EXPECT_EQ(hw.sim.PeekLower(Reg::kTableSelect), 0x00) << "the aborted dump does not restore";
}
