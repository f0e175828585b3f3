// "Gen Template": the file byte for byte per model, the status lines in order, the save dialog
// that does not ask before replacing, and the move that refuses to replace.
#include "FilePageFixture.h"

namespace {

// The template as the format describes it, for the settings table and the two look-up tables.
std::string ExpectedTemplate(int settings, int lut0, int lut1) {
    // Builds one table block: a header, a column line, and 72 rows for addresses 128 to 199, each
    // with data 255. The temperature starts at -40 and rises by 2 per row, so 138 gives -40 + 2 ×
    // 10 = -20 and 199 gives -40 + 2 × 71 = 102.
    auto lut = [](int table, int resistor) {
        std::string text = "\r\nTable " + std::to_string(table) + "\t\tResistor " +
                           std::to_string(resistor) +
                           "\r\nAddress(dec)\tData(dec)\t\tTemp(deg C)\r\n";
        for (int a = 128, t = -40; a <= 199; ++a, t += 2)
            text += std::to_string(a) + "\t255\t\t" + std::to_string(t) + "\r\n";
        return text;
    };
    // The Main Device and settings sections are written commented out with ';'. Only the two
    // look-up-table blocks are live lines.
    return std::string("QV7x Memory Programmer V1.0\r\n\r\n") +
           "Delete unused tables from this file.\r\n" + "\r\n;Main Device (Address 0-127dec)\r\n" +
           ";Address(dec)\tData(dec)\tNote\r\n" + ";0\t0\tTMPlimhi\r\n" + ";1\t0\tTMPlimlo\r\n" +
           "\r\n;Table " + std::to_string(settings) + "\r\n" +
           ";Address(dec)\tData(dec)\tNote\r\n" + ";128\t3\tMode\r\n" +
           ";136\t248\tInterrupt Enable\r\n" + ";137\t0\tConfiguration\r\n" +
           ";140\t162\tDevice Address A2h=162d\r\n" + lut(lut0, 0) + lut(lut1, 1);
}

}  // namespace

// The model, the table numbers its template is expected to use, and the file name the save dialog
// should suggest.
struct TemplateCase {
    int variant;
    int settings, lut0, lut1;
    const char* suggested;
};

TEST_F(FilePageTest, TemplateIsWrittenByteForBytePerModel) {
    // QV7B uses tables 3, 4 and 5 and has its own suggested name. The other models use tables 1, 2
    // and 3.
    const TemplateCase cases[] = {{Variant::kQV7A, 1, 2, 3, "QV7xTemplate.txt"},
                                  {Variant::kQV7C, 1, 2, 3, "QV7xTemplate.txt"},
                                  {Variant::kQV7DE, 1, 2, 3, "QV7xTemplate.txt"},
                                  {Variant::kQV7B, 3, 4, 5, "QV7BTemplate.txt"}};
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.variant);
        OpenFile(c.variant);
        std::filesystem::path chosen = Chosen("template" + std::to_string(c.variant) + ".txt");
        AnswerFileDialog(chosen);
        Click("genTemplate");
        std::string text = ReadAll(chosen);
        EXPECT_EQ(text, ExpectedTemplate(c.settings, c.lut0, c.lut1));
        EXPECT_NE(text.find("\r\n128\t255\t\t-40\r\n"), std::string::npos);
        EXPECT_NE(text.find("\r\n138\t255\t\t-20\r\n"), std::string::npos);
        EXPECT_TRUE(text.ends_with("\r\n199\t255\t\t102\r\n"));
        auto n = [](int t) { return QString::number(t); };
        EXPECT_EQ(
            Status(),
            QStringList({"Generating template. . .", "Main Device...done.",
                         "Table " + n(c.settings) + "...done.", "Table " + n(c.lut0) + "...done.",
                         "Table " + n(c.lut1) + "...done.", WrittenTo(chosen), ""}));
        // The dialog must open at the suggested name inside the data folder. The last recorded
        // replace confirmation must be false.
        EXPECT_EQ(ui.fileDialogFolders.back(),
                  QString::fromStdString((home.Data() / c.suggested).string()));
        EXPECT_EQ(ui.replaceConfirmations.back(), false);
        // Once the template is moved to the chosen path, nothing is left at the fixed path.
        EXPECT_FALSE(std::filesystem::exists(TemplateFile()));
        EXPECT_EQ(Traffic(), "") << "the template makes no bus traffic";
    }
}

TEST_F(FilePageTest, TemplateWorksTheSameWithoutABoard) {
    // With no board and the dialog cancelled, the same bytes are written to the fixed path, and no
    // bus is used.
    OpenWithoutBoard(Variant::kQV7A);
    CancelFileDialog();
    Click("genTemplate");
    EXPECT_EQ(ReadAll(TemplateFile()), ExpectedTemplate(1, 2, 3));
    EXPECT_EQ(LastStatusLine(), WrittenTo(TemplateFile()));
    EXPECT_TRUE(StatusText().endsWith("\n")) << "the cancelled dialog's line has its end";
}

// An existing file at the chosen path is kept as it was. The template stays at the fixed path, and
// one message names both paths.
TEST_F(FilePageTest, TemplateDoesNotReplaceAFileAtTheChosenPath) {
    OpenFile();
    std::filesystem::path chosen = Chosen("mine.txt");
    WriteAll(chosen, "my own table\r\n");
    AnswerFileDialog(chosen);
    Click("genTemplate");
    EXPECT_EQ(ReadAll(chosen), "my own table\r\n");
    EXPECT_EQ(ReadAll(TemplateFile()), ExpectedTemplate(1, 2, 3)) << "stays at the fixed path";
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(QString::fromStdString(chosen.string())));
    EXPECT_TRUE(ui.messages[0].contains(QString::fromStdString(TemplateFile().string())));
    EXPECT_FALSE(StatusText().contains("Written to"));
}

// Choosing the fixed path itself needs no move, so no message is shown and the file keeps the
// template.
TEST_F(FilePageTest, ChoosingTheFixedFileItselfKeepsIt) {
    OpenFile();
    AnswerFileDialog(TemplateFile());
    Click("genTemplate");
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    EXPECT_EQ(ReadAll(TemplateFile()), ExpectedTemplate(1, 2, 3));
    EXPECT_EQ(LastStatusLine(), WrittenTo(TemplateFile()));
}
