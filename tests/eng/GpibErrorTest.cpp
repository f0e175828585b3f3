// The decoded status report of an instrument failure.
#include <gtest/gtest.h>

#include "Gpib.h"
#include "GpibError.h"
#include "RecordingUi.h"

namespace {

TEST(GpibErrorText, ExampleOfAnAbortedWrite) {
    // 0xC100 is ERR 0x8000, TIMO 0x4000 and CMPL 0x0100. ibsta is printed as lowercase hex after
    // &H, and ibcntl as bare hex.
    EXPECT_EQ(GpibErrorText("ibwrt Error", 0xC100, 6, 0).toStdString(),
              "ibwrt Error  ibsta = &Hc100 < ERR TIMO CMPL >\niberr = 6 EABO <Op. aborted>\n"
              "ibcntl = 0");
}

TEST(GpibErrorText, EveryNamedBitHighestFirstAndTheUnnamedOnesLeftOut) {
    // 0xFFFF names 14 bits, so two are unnamed. The 0x0600 case shows those two print as empty
    // brackets, as zero does. 0x1F prints as "1f".
    EXPECT_EQ(GpibErrorText("c", 0xFFFF, 1, 0x1F).toStdString(),
              "c  ibsta = &Hffff < ERR TIMO END SRQI RQS CMPL LOK REM CIC ATN TACS LACS DTAS "
              "DCAS >\niberr = 1 ECIC <Not CIC>\nibcntl = 1f");
    EXPECT_EQ(GpibErrorText("c", 0x0600, 2, 0).toStdString(),
              "c  ibsta = &H600 < >\niberr = 2 ENOL <No Listener>\nibcntl = 0");
    EXPECT_EQ(GpibErrorText("c", 0, 2, 0).toStdString(),
              "c  ibsta = &H0 < >\niberr = 2 ENOL <No Listener>\nibcntl = 0");
}

TEST(GpibErrorText, KnownCodesNamedUnknownOnesAsNumbersOnly) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {
        {0, "0 EDVR <DOS Error>"},
        {1, "1 ECIC <Not CIC>"},
        {2, "2 ENOL <No Listener>"},
        {3, "3 EADR <Address error>"},
        {4, "4 EARG <Invalid argument>"},
        {5, "5 ESAC <Not Sys Ctrlr>"},
        {6, "6 EABO <Op. aborted>"},
        {7, "7 ENEB <No GPIB board>"},
        {8, "8"},
        {9, "9"},
        {10, "10 EOIP <Async I/O in prg>"},
        {11, "11 ECAP <No capability>"},
        {12, "12 EFSO <File sys. error>"},
        {13, "13"},
        {14, "14 EBUS <Command error>"},
        {15, "15 ESTB <Status byte lost>"},
        {16, "16 ESRQ <SRQ stuck on>"},
        {17, "17"},
        {20, "20 ETAB <Table Overflow>"},
        {21, "21"},
        {-1, "-1"},
    };
    // Every case sets only ERR, so just the iberr line varies. Codes without a name, such as 8,
    // 13, 21 or -1, print only the number.
    for (const Case& c : cases)
        EXPECT_EQ(GpibErrorText("x", 0x8000, c.code, 0).toStdString(),
                  std::string("x  ibsta = &H8000 < ERR >\niberr = ") + c.text + "\nibcntl = 0")
            << c.code;
}

TEST(GpibErrorText, CountIsShownUnsigned) {
    // -1 prints as ffffffff, read as a 32-bit unsigned value.
    EXPECT_TRUE(GpibErrorText("x", 0x8000, 0, -1).endsWith("\nibcntl = ffffffff"));
    EXPECT_TRUE(GpibErrorText("x", 0x8000, 0, 0x1A2B).endsWith("\nibcntl = 1a2b"));
}

TEST(ShowGpibError, CriticalBoxWithTheCurrentStatus) {
    RecordingUi ui;
    // ShowGpibError takes its figures from these global status variables; 0x8100 is ERR with CMPL.
    gpib::ibsta = 0x8100;
    gpib::iberr = 2;
    gpib::ibcntl = 5;
    ShowGpibError(ui, nullptr, "ibclr Error");
    ASSERT_EQ(ui.critical.size(), 1);
    // The one critical text must also be the only entry in messages.
    EXPECT_EQ(ui.critical, ui.messages);
    EXPECT_EQ(ui.critical[0].toStdString(),
              "ibclr Error  ibsta = &H8100 < ERR CMPL >\niberr = 2 ENOL <No Listener>\n"
              "ibcntl = 5");
}

}  // namespace
