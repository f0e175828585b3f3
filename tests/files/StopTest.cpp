// Stop during programming and the dump: the run ends at the next safe point as after a
// communication error, with the table select put back, and says that the user stopped it.
#include "FilePageFixture.h"

namespace {

using namespace wire;

class FileStopTest : public FilePageTest {
  protected:
    void SetUp() override {
        OpenFile();
        hw.sim.PokeLower(Reg::kTableSelect, 0x01);
    }
};

TEST_F(FileStopTest, ProgrammingStopsBetweenTwoBytesAndReadsNoFurther) {
    ui.stopAtPause = 2;
    Fill("main device\r\n5\t7\r\n6\t8\r\n7\t9\r\n\r\nmain device\r\n8\t1\r\n");
    EXPECT_EQ(Traffic(),
              Join({kPresent, kPresent, Write(0x05, {0x07}), kPresent, Write(0x06, {0x08})}));
    EXPECT_EQ(ui.pauses.size(), 2u);
    EXPECT_EQ(Status(), QStringList({"Write QV7X from file.", "Parsing Main Device...",
                                     "Stopped...Main Device", "Stopped by the user.", ""}));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    EXPECT_FALSE(ui.Running());
}

TEST_F(FileStopTest, TheDumpStopsBetweenAreasPutsTheTableSelectBackAndOffersNoFile) {
    Tick({"dumpMain", "dumpResistor0", "dumpResistor1"});
    ui.stopAtRequest = 200;  // while the resistor 0 table is read
    Click("dump");
    EXPECT_EQ(hw.sim.PeekLower(Reg::kTableSelect), 0x01);
    const std::string traffic = Traffic();
    EXPECT_TRUE(traffic.ends_with(Write(0x7F, {0x01}))) << traffic;
    EXPECT_EQ(traffic.find(Write(0x7F, {LutTableFor(Variant::kQV7A, 1)})), std::string::npos);
    QStringList status = Status();
    ASSERT_GE(status.size(), 3);
    EXPECT_EQ(status.mid(status.size() - 3),
              QStringList({"Stopped after 2 of 3 areas.", "Exiting.", ""}));
    const std::string file = ReadAll(DumpFile());
    EXPECT_TRUE(file.ends_with("\r\nStopped by the user while reading.\r\n")) << file;
    EXPECT_TRUE(ui.fileDialogFolders.isEmpty()) << "a stopped dump is not offered for saving";
}

}  // namespace
