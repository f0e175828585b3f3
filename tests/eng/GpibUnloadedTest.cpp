// Without the GPIB library on the search path: the sweeps report the missing interface, and a
// later call finds the library once it can be loaded. The tests run in this order, the retry last.
#include <dlfcn.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <cerrno>
#include <functional>
#include <memory>

#include "CQVApp.h"
#include "CQVPropPage_Eng.h"
#include "Gpib.h"
#include "MemoryMap.h"
#include "RecordingUi.h"
#include "SimulatedBoard.h"
#include "TempHome.h"

namespace {

// A library that cannot be loaded reports ELIBACC ("cannot access a needed shared library"),
// whatever errno held: 4Fh on Linux.
// Below the report, the library the program looks for.
QString MissingReport(const QString& caption) {
    return caption + "  ibsta = &H8000 < ERR >\niberr = 0 EDVR <DOS Error>\nibcntl = 4f" +
           "\n\nThe instrument is reached through the Linux GPIB library, libgpib.so.0: none "
           "was found, or it could not be loaded. The README's section on instruments tells "
           "where it comes from.";
}

TEST(GpibUnloaded, EverySweepReportsNoInterface) {
    TempHome home;
    SimulatedBoard hw;
    CQVApp app;
    app.SoftwareSlaveAddress = DeviceAddr::kMain;
    RecordingUi ui;
    CQVPropPage_Eng page(PageContext{app, *hw.board, ui});
    page.show();
    page.findChild<QCheckBox*>("vTemp")->setChecked(true);
    page.findChild<QCheckBox*>("r1")->setChecked(true);
    for (const char* button : {"vBegin", "rBegin", "vBegin"}) {
        ui.messages.clear();
        ui.critical.clear();
        errno = EACCES;  // an error number left over from elsewhere is not the library's
        page.findChild<QAbstractButton*>(button)->click();
        ASSERT_EQ(ui.critical.size(), 1) << button;
        EXPECT_EQ(ui.critical[0], MissingReport("No GPIB interface found.")) << button;
        EXPECT_EQ(page.findChild<QLineEdit*>("status")->text(), "No GPIB interface found.");
    }
    EXPECT_EQ(gpib::ibsta, gpib::ERR);
    EXPECT_EQ(gpib::iberr, gpib::EDVR);
    EXPECT_EQ(gpib::ibcnt, gpib::ibcntl);
}

TEST(GpibUnloaded, EachCallWithoutTheLibraryReportsEdvr) {
    short listener = 7;
    char buffer[4];
    EXPECT_EQ(gpib::ibdev(0, 23, 0, 13, 1, 0), -1);
    struct Call {
        const char* name;
        std::function<int()> run;
    } calls[] = {
        {"ibln", [&] { return gpib::ibln(32, 23, 0, &listener); }},
        {"ibclr", [] { return gpib::ibclr(32); }},
        {"ibwrt", [] { return gpib::ibwrt(32, "*IDN?", 5); }},
        {"ibrd", [&] { return gpib::ibrd(32, buffer, sizeof buffer); }},
        {"ibonl", [] { return gpib::ibonl(32, 0); }},
    };
    for (const Call& call : calls) {
        gpib::ibsta = 0;
        gpib::iberr = 99;
        EXPECT_EQ(call.run(), gpib::ERR) << call.name;
        EXPECT_EQ(gpib::ibsta, gpib::ERR) << call.name;
        EXPECT_EQ(gpib::iberr, gpib::EDVR) << call.name;
        EXPECT_EQ(gpib::ibcntl, ELIBACC) << call.name;
    }
    EXPECT_EQ(listener, 7);  // the call was not made
}

TEST(GpibUnloaded, ASecondCallAfterAFailedLoadFindsTheLibrary) {
    EXPECT_EQ(gpib::ibdev(0, 23, 0, 13, 1, 0), -1);
    EXPECT_EQ(gpib::GpibResolve("ibdev"), nullptr);
    // The library becomes loadable under its name: an object of that name is now in the process.
    void* loaded = dlopen(QV7X_GPIBSIM_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(loaded, nullptr) << dlerror();
    EXPECT_EQ(dlopen(gpib::kLibraryName, RTLD_NOW | RTLD_NOLOAD), loaded);
    auto reset = reinterpret_cast<void (*)()>(dlsym(loaded, "qv7xsim_gpib_reset"));
    ASSERT_NE(reset, nullptr);
    reset();

    int ud = gpib::ibdev(0, 23, 0, 13, 1, 0);
    EXPECT_GE(ud, 0);
    EXPECT_EQ(gpib::ibsta & gpib::ERR, 0);
    short listener = 0;
    gpib::ibln(ud, 23, 0, &listener);
    EXPECT_EQ(listener, 1);
    EXPECT_EQ(gpib::ibwrt(ud, "*IDN?", 5) & gpib::ERR, 0);
    EXPECT_EQ(gpib::ibcntl, 5);
    char reply[100];
    EXPECT_EQ(gpib::ibrd(ud, reply, sizeof reply) & gpib::ERR, 0);
    EXPECT_EQ(std::string(reply, gpib::ibcntl - 1).substr(0, 36),
              "KEITHLEY INSTRUMENTS INC.,MODEL 2400");
    // The library's failure codes come through unchanged.
    EXPECT_EQ(gpib::ibrd(ud, reply, sizeof reply), gpib::ERR | gpib::TIMO | gpib::CMPL);
    EXPECT_EQ(gpib::iberr, 6);
    EXPECT_EQ(gpib::ibcnt, 0);

    // An entry point the library lacks reports ERR with EDVR; the library stays in use.
    gpib::iberr = 99;
    errno = 0;
    EXPECT_EQ(gpib::GpibResolve("ibnotify"), nullptr);
    EXPECT_EQ(gpib::ibsta, gpib::ERR);
    EXPECT_EQ(gpib::iberr, gpib::EDVR);
    EXPECT_EQ(gpib::ibcntl, ENOSYS);
    EXPECT_GE(gpib::ibdev(0, 23, 0, 13, 1, 0), 0);
    EXPECT_EQ(gpib::ibsta & gpib::ERR, 0);
}

}  // namespace
