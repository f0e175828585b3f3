// "Fill Device": programming files through the page, against the simulated board: the wire
// traffic, the pauses, the numbered errors with their message boxes and status lines.
#include "FilePageFixture.h"

namespace {

using namespace wire;

// A look-up-table block of `count` entries from `first` on, every entry holding `data`.
std::string LutRows(int first, int count, int data = 7) {
    std::string rows;
    // Example: LutRows(128, 2) gives "128\t7\r\n129\t7\r\n".
    for (int a = first; a < first + count; ++a)
        rows += std::to_string(a) + "\t" + std::to_string(data) + "\r\n";
    return rows;
}

// Builds the traffic expected from one look-up-table section. It reads 7Fh, writes `table` there,
// and then makes nine 8-byte block writes at 80h, 88h, and so on up to C0h, which cover the 72
// entries 80h to C7h. Last, it writes `saved` back to 7Fh.
std::string LutWrites(int table, int data, int saved) {
    std::vector<std::string> parts = {Read(0x7F), Write(0x7F, {table})};
    for (int p = 0x80; p <= 0xC0; p += 8) parts.push_back(Write(p, std::vector<int>(8, data)));
    parts.push_back(Write(0x7F, {saved}));
    return Join(parts);
}

}  // namespace

class LoaderTest : public FilePageTest {
  protected:
    // Opens the File tab with table 1 selected, whatever the General page selected on entry.
    void OpenFile(int variant = Variant::kQV7A) {
        FilePageTest::OpenFile(variant);
        // LutWrites(…, 1) and the restore checks rely on this selection of 1.
        hw.sim.PokeLower(Reg::kTableSelect, 0x01);
    }
    QStringList Lines(std::initializer_list<const char*> lines) {
        // Wraps the expected middle lines between the run's first status line and its "Done."
        // line. The trailing empty entry follows the last line.
        QStringList list{"Write QV7X from file."};
        for (const char* l : lines) list << l;
        return list << "Done."
                    << "";
    }
};

TEST_F(LoaderTest, TwoLineFileWritesOneBytePausesAndReports) {
    OpenFile();
    Fill("main device\r\n5\t7");
    EXPECT_EQ(Traffic(), Join({kPresent, kPresent, Write(0x05, {0x07})}));
    EXPECT_EQ(hw.sim.PeekLower(0x05), 0x07);
    ASSERT_EQ(ui.pauses.size(), 1u);
    EXPECT_EQ(ui.pauses[0].milliseconds, 20);
    EXPECT_EQ(ui.pauses[0].requestsBefore, 2u + 5u) << "the pause follows the write";
    EXPECT_EQ(Status(), Lines({"Parsing Main Device...", "Writing Main Device...done."}));
    // The dialog opens at the template's name inside the data folder, which is created before the
    // dialog is asked.
    EXPECT_EQ(ui.fileDialogFolders,
              QStringList({QString::fromStdString((home.Data() / "QV7xTemplate.txt").string())}));
    EXPECT_TRUE(std::filesystem::is_directory(home.Data())) << "the dialog's folder is made";
    EXPECT_TRUE(ui.messages.isEmpty());
}

// A generated template leaves its Main Device and settings lines commented out, so only the two
// look-up tables are programmed. With nine block writes per table, that gives 2 × 9 = 18 pauses.
TEST_F(LoaderTest, AnUnchangedTemplateProgramsBothResistorTablesWith255) {
    for (int variant : {Variant::kQV7A, Variant::kQV7B}) {
        SCOPED_TRACE(variant);
        OpenFile(variant);
        CancelFileDialog();
        Click("genTemplate");
        const int lut0 = LutTableFor(variant, 0), lut1 = LutTableFor(variant, 1);
        ClearRecords();
        AnswerFileDialog(TemplateFile());
        Click("fill");
        EXPECT_EQ(Traffic(), Join({kPresent, kPresent, LutWrites(lut0, 255, 1), kPresent,
                                   LutWrites(lut1, 255, 1)}));
        for (int a = 0x80; a <= 0xC7; ++a) {
            EXPECT_EQ(hw.sim.PeekTable(lut0, a), 255);
            EXPECT_EQ(hw.sim.PeekTable(lut1, a), 255);
        }
        EXPECT_EQ(ui.pauses.size(), 18u);
        auto t = [](int n) { return QString("Table %1").arg(n); };
        EXPECT_EQ(Status(),
                  QStringList({"Write QV7X from file.", "Parsing " + t(lut0) + "...",
                               "Writing " + t(lut0) + "...done.", "Parsing " + t(lut1) + "...",
                               "Writing " + t(lut1) + "...done.", "Done.", ""}));
        EXPECT_TRUE(ui.messages.isEmpty());
    }
}

TEST_F(LoaderTest, UncommentingOnlyTheMainDeviceHeaderFailsWith25AndSkipsTheFirstTable) {
    OpenFile();
    CancelFileDialog();
    Click("genTemplate");
    std::string text = ReadAll(TemplateFile());
    // This removes only the ';' in front of the Main Device header, leaving its rows commented
    // out. The section fails with #25, Table 2 is neither parsed nor written, and only Table 3
    // goes on to run.
    text.replace(text.find(";Main Device"), 1, "");
    ClearRecords();
    Fill(text);
    EXPECT_EQ(ui.messages, QStringList({"Error #25 occurred while parsing Main Device memory."}));
    EXPECT_EQ(Status(), Lines({"Parsing Main Device...", "Parse Error...Main Device",
                               "Parsing Table 3...", "Writing Table 3...done."}));
    EXPECT_EQ(Traffic(), Join({kPresent, kPresent, LutWrites(3, 255, 1)}));
}

// One case of a section that fails: the file's text, the model passed to OpenFile, the single
// expected message, and the status lines of the failing section.
struct ErrorCase {
    const char* name;
    int variant;
    std::string file;
    QString message;
    QStringList status;  // between "Write QV7X from file." and "Done."
};

TEST_F(LoaderTest, SectionErrorsAreNumberedAndWriteNothingMore) {
    const std::string t2 = "Table 2\t\tResistor 0\r\n";
    // The cases cover a start at 129 instead of 128, a skipped 138, 128 to 198 (one entry short),
    // data above 255 in a table, a row with no data, an address past 32 bits, and a table address
    // beyond 255.
    const ErrorCase cases[] = {
        {"starts at 129",
         0,
         t2 + LutRows(129, 71),
         "Error #215 occurred while parsing Table 2.",
         {"Parsing Table 2...", "Parse Error...Table 2"}},
        {"skips an address",
         0,
         t2 + LutRows(128, 10) + LutRows(139, 61),
         "Error #215 occurred while parsing Table 2.",
         {"Parsing Table 2...", "Parse Error...Table 2"}},
        {"71 entries",
         0,
         t2 + LutRows(128, 71) + "\r\n",
         "Error #230 occurred while parsing Table 2.",
         {"Parsing Table 2...", "Parse Error...Table 2"}},
        {"data 300 in a table",
         0,
         t2 + LutRows(128, 5) + "133\t300\r\n",
         "Error #215 occurred while parsing Table 2.",
         {"Parsing Table 2...", "Parse Error...Table 2"}},
        {"5 alone",
         0,
         "Main Device\r\n5\r\n",
         "Error #10 occurred while parsing Main Device memory.",
         {"Parsing Main Device...", "Parse Error...Main Device"}},
        {"header and nothing",
         0,
         "Table 3\r\n;128\t1\r\n",
         "Error #305 occurred while parsing Table 3.",
         {"Parsing Table 3...", "Parse Error...Table 3"}},
        {"address beyond 32 bits",
         0,
         "main device\r\n99999999999999999999\t1\r\n",
         "Error #25 occurred while parsing Main Device memory.",
         {"Parsing Main Device...", "Parse Error...Main Device"}},
        {"table address too far",
         0,
         "Table 0\r\n256\t1\r\n",
         "Error #425 occurred while parsing Table 0.",
         {"Parsing Table 0...", "Parse Error...Table 0"}},
        {"QV7B table 5 short",
         3,
         "table 5\r\n" + LutRows(128, 3),
         "Error #530 occurred while parsing Table 5.",
         {"Parsing Table 5...", "Parse Error...Table 5"}},
        {"QV7B table 0/1 line",
         3,
         "Table 1\r\n130\r\n",
         "Error #610 occurred while parsing Table 0/1.",
         {"Parsing Table 0/1...", "Parse Error...Table 0/1"}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFile(c.variant);
        hw.sim.PokeTable(2, 0x80, 0x11);
        Fill(c.file);
        EXPECT_EQ(ui.messages, QStringList({c.message}));
        QStringList expected{"Write QV7X from file."};
        expected << c.status << "Done."
                 << "";
        EXPECT_EQ(Status(), expected);
        EXPECT_EQ(hw.sim.PeekTable(2, 0x80), 0x11) << "nothing written";
        EXPECT_EQ(Traffic().find("A1 A2, A1 80, A1"), std::string::npos);
    }
}

TEST_F(LoaderTest, ByteSectionsWriteTheLowEightBitsOfLargeData) {
    OpenFile();
    // 140 is the chip's own address byte: the simulated chip answers at 2Ch after this write.
    Fill("Table 1\r\n140\t300\r\n");
    EXPECT_EQ(Traffic(),
              Join({kPresent, kPresent, Write(0x7F, {1}), kPresent, Write(140, {300 & 0xFF})}));
    EXPECT_EQ(hw.sim.PeekTable(1, 140), 0x2C);
    EXPECT_EQ(Status(), Lines({"Parsing Table 1...", "Writing Table 1...done."}));
}

// Table 0 writes each byte separately, each after its own presence test. It reports success in a
// message box instead of a "Writing…done." status line, and it leaves table 0 selected.
TEST_F(LoaderTest, Table0SucceedsInAMessageBox) {
    OpenFile();
    Fill("Table 0\r\n130\t9\r\n131\t10\r\n");
    EXPECT_EQ(Traffic(), Join({kPresent, kPresent, Write(0x7F, {0}), kPresent, Write(130, {9}),
                               kPresent, Write(131, {10})}));
    EXPECT_EQ(ui.messages, QStringList({"Table 0 programmed successfully."}));
    EXPECT_EQ(Status(), Lines({"Parsing Table 0..."}));
    EXPECT_EQ(hw.sim.PeekLower(Reg::kTableSelect), 0) << "left selected";
}

// On QV7B, tables 0 and 1 share one section. It reads 7Fh, selects the named table, writes, and
// then restores the 1 that OpenFile poked.
TEST_F(LoaderTest, QV7BTables0And1SelectTheirOwnAndPutTheSelectionBack) {
    for (int table : {0, 1}) {
        SCOPED_TRACE(table);
        OpenFile(Variant::kQV7B);
        Fill("Table " + std::to_string(table) + "\r\n130\t" + std::to_string(40 + table) + "\r\n");
        EXPECT_EQ(Traffic(), Join({kPresent, kPresent, Read(0x7F), Write(0x7F, {table}), kPresent,
                                   Write(130, {40 + table}), kPresent, Write(0x7F, {1})}));
        EXPECT_EQ(hw.sim.PeekTable(table, 130), 40 + table);
        EXPECT_EQ(ui.messages, QStringList({"Table 0/1 programmed successfully."}));
        EXPECT_EQ(Status(), Lines({"Parsing Table 0/1..."}));
    }
}

// The comment line inside the block is skipped, and the settings table is selected before its byte
// is written.
TEST_F(LoaderTest, QV7BSettingsSelectBeforeTheirDataAndRestore) {
    OpenFile(Variant::kQV7B);
    Fill("Table 3\r\n;comment\r\n136\t248\r\n");
    EXPECT_EQ(Traffic(), Join({kPresent, kPresent, Read(0x7F), Write(0x7F, {3}), kPresent,
                               Write(136, {248}), kPresent, Write(0x7F, {1})}));
    EXPECT_EQ(Status(), Lines({"Parsing Table 3...", "Writing Table 3...done."}));
}

TEST_F(LoaderTest, AnUnknownTableIsToldOnceAndItsRowsSkipped) {
    const std::pair<int, const char*> cases[] = {
        {Variant::kQV7A, "Table 4"}, {Variant::kQV7C, "table 5"}, {Variant::kQV7B, "Table 2"}};
    for (const auto& [variant, header] : cases) {
        SCOPED_TRACE(header);
        OpenFile(variant);
        // Each header is unknown to its model. The 72 rows after it are skipped, and only the
        // first presence test goes on the bus.
        Fill(std::string(header) + "\t\tResistor 0\r\n" + LutRows(128, 72));
        EXPECT_EQ(ui.messages, QStringList({"Unknown table found.  It will be ignored."}));
        EXPECT_EQ(Status(), Lines({"Unknown table ignored."}));
        EXPECT_EQ(Traffic(), kPresent);
    }
}

TEST_F(LoaderTest, AHeaderRightAfterAByteBlockIsConsumedButAfterAFullTableItIsFound) {
    OpenFile();
    // A header straight after a byte block is taken in with that block, so Table 1's row at 141 is
    // never written.
    Fill("main device\r\n5\t7\r\nTable 1\r\n141\t1\r\n");
    EXPECT_EQ(Status(), Lines({"Parsing Main Device...", "Writing Main Device...done."}));
    EXPECT_NE(hw.sim.PeekTable(1, 141), 1);

    ClearRecords();
    // After a full table of 72 rows, the next header is recognised and its table is programmed.
    Fill("Table 2\r\n" + LutRows(128, 72, 3) + "Table 3\r\n" + LutRows(128, 72, 4));
    EXPECT_EQ(Status(), Lines({"Parsing Table 2...", "Writing Table 2...done.",
                               "Parsing Table 3...", "Writing Table 3...done."}));
    EXPECT_EQ(hw.sim.PeekTable(2, 0xC7), 3);
    EXPECT_EQ(hw.sim.PeekTable(3, 0x80), 4);
}

TEST_F(LoaderTest, KeywordsInAnyCaseButNotAfterABlank) {
    OpenFile();
    // Header keywords match in any case, and text after the keyword is allowed.
    Fill("MAIN DEVICE (Address 0-127dec)\r\n5\t7\r\n");
    EXPECT_EQ(Status(), Lines({"Parsing Main Device...", "Writing Main Device...done."}));
    ClearRecords();
    // A leading space or tab keeps a line from being a header, so no section runs here.
    Fill(" main device\r\n6\t8\r\n\tTable 2\r\n");
    EXPECT_EQ(Status(), Lines({}));
    EXPECT_EQ(Traffic(), kPresent);
}

TEST_F(LoaderTest, WithoutABoardTheFileIsCheckedAndEverySectionFailsWithItsNoBoardCode) {
    OpenWithoutBoard();
    // With no board, every section is still parsed and each one fails with its own number. The
    // Main Device block also holds a line that is not a row, and Table 3 has only three rows.
    Fill("main device\r\n5\t7\r\nx\r\nTable 2\r\n" + LutRows(128, 72) + "Table 3\r\n" +
         LutRows(128, 3));
    EXPECT_EQ(ui.messages, QStringList({"Error #20 occurred while parsing Main Device memory.",
                                        "Error #225 occurred while parsing Table 2.",
                                        "Error #330 occurred while parsing Table 3."}));
    EXPECT_EQ(Status(), QStringList({"Write QV7X from file.", "Eval board not found.",
                                     "Parsing Main Device...", "Parse Error...Main Device",
                                     "Parsing Table 2...", "Parse Error...Table 2",
                                     "Parsing Table 3...", "Parse Error...Table 3", "Done.", ""}));
}

TEST_F(LoaderTest, ABusFailureIsACommunicationError) {
    OpenFile();
    hw.sim.SetChipPresent(false);
    Fill("main device\r\n5\t7\r\n6\t8\r\nTable 2\r\n" + LutRows(128, 72));
    EXPECT_EQ(ui.messages,
              QStringList({"Communication Error #15 occurred while programming Main Device memory.",
                           "Communication Error #220 occurred while programming Table 2."}));
    EXPECT_EQ(Status(), Lines({"Parsing Main Device...", "Error...Main Device",
                               "Parsing Table 2...", "Error...Table 2"}));
    // The failed byte write ends its block at once: one write. The table whose selection failed
    // gets no entries, which would land in whichever table is selected.
    EXPECT_EQ(Traffic(),
              Join({kPresent, kPresent, Write(5, {7}), kPresent, Read(0x7F), Write(0x7F, {2})}))
        << "the table select whose read failed is not written back";
}

// The presence test just before a section's selection answers "not ready" (a status byte above
// 09h) and the next one answers again: the selection never happened, so the section writes
// nothing (its bytes would land in whichever table is selected) and ends with its error.
TEST_F(LoaderTest, ASelectionSkippedByANotReadyBoardWritesNothingOfItsSection) {
    struct Case {
        const char* name;
        int variant;
        std::string file;
        int notReadyAt;  // which presence test of the run answers 0Ah
        int table0Byte;  // 141 of table 0 afterwards
        QStringList messages;
        QStringList status;  // between "Write QV7X from file." and "Done."
    } cases[] = {
        {"QV7A table 1 after table 0",
         Variant::kQV7A,
         "Table 0\r\n141\t9\r\n\r\nTable 1\r\n141\t5\r\n",
         4,
         9,
         {"Table 0 programmed successfully.",
          "Communication Error #115 occurred while programming Table 1."},
         {"Parsing Table 0...", "Parsing Table 1...", "Error...Table 1"}},
        {"QV7B table 3, selected before its data",
         Variant::kQV7B,
         "Table 3\r\n141\t5\r\n",
         2,
         0x77,
         {"Communication Error #115 occurred while programming Table 3."},
         {"Parsing Table 3...", "Error...Table 3"}},
        {"QV7B table 1 of table 0/1",
         Variant::kQV7B,
         "Table 1\r\n141\t5\r\n",
         2,
         0x77,
         {"Communication Error #615 occurred while programming Table 0/1."},
         {"Parsing Table 0/1...", "Error...Table 0/1"}},
        {"QV7A look-up table",
         Variant::kQV7A,
         "Table 2\r\n" + LutRows(128, 72, 5),
         2,
         0x77,
         {"Error #225 occurred while parsing Table 2."},
         {"Parsing Table 2...", "Parse Error...Table 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenFile(c.variant);
        // Address 141 of tables 0 to 5, and table 2 address 128, are marked with 77h so that any
        // stray write shows up.
        for (int table = 0; table < 6; ++table) hw.sim.PokeTable(table, 141, 0x77);
        hw.sim.PokeTable(2, 128, 0x77);
        // The presence test numbered `notReadyAt` in this run answers 0Ah.
        hw.sim.SetStatusByteAt(c.notReadyAt, 0x0A);
        Fill(c.file);
        EXPECT_EQ(ui.messages, c.messages);
        QStringList expected{"Write QV7X from file."};
        EXPECT_EQ(Status(), expected << c.status << "Done."
                                     << "");
        // Only the QV7A case that programs Table 0 first writes 9 into table 0 at 141. Every other
        // case leaves 77h there.
        EXPECT_EQ(hw.sim.PeekTable(0, 141),
                  c.variant == Variant::kQV7A && c.notReadyAt == 4 ? 9 : 0x77);
        for (int table = 1; table < 6; ++table)
            EXPECT_EQ(hw.sim.PeekTable(table, 141), 0x77) << table;
        EXPECT_EQ(hw.sim.PeekTable(2, 128), 0x77);
    }
}

// A cancelled dialog only adds "File not found." to the status. A missing file gives "Can't open
// file." plus a message that names it.
TEST_F(LoaderTest, CancelledDialogAndUnopenableFile) {
    OpenFile();
    CancelFileDialog();
    Click("fill");
    EXPECT_EQ(Status(), QStringList({"Write QV7X from file.", "File not found.", ""}));

    AnswerFileDialog(home.Path() / "missing.txt");
    Click("fill");
    EXPECT_EQ(Status(), QStringList({"Write QV7X from file.", "Can't open file.", ""}));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains("missing.txt"));
}

TEST_F(LoaderTest, AFileThatCannotBeReadIsToldAndNotDone) {
    OpenFile();
    // Opening a folder succeeds, but reading from it fails, so the run stops with "Can't read
    // file." and never reaches "Done.".
    AnswerFileDialog(home.Path());  // a folder opens but does not read
    Click("fill");
    EXPECT_EQ(Status(), QStringList({"Write QV7X from file.", "Can't read file.", ""}));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(QString::fromStdString(home.Path().string())));
}
