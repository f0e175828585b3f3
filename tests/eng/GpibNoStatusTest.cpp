// A library of the right name without its status variables is not used: every call reports ERR
// with EDVR, and the call is not made.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "Gpib.h"

namespace {

TEST(GpibWithoutStatusVariables, TheLibraryIsRefusedAndTheCallNotMade) {
    // Loaded under its name, so that the layer's load by name finds it.
    void* loaded = dlopen(QV7X_NOSTATUS_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(loaded, nullptr) << dlerror();
    ASSERT_EQ(dlopen(gpib::kLibraryName, RTLD_NOW | RTLD_NOLOAD), loaded);
    dlclose(loaded);  // the NOLOAD look-up counted too
    for (int attempt = 0; attempt < 2; ++attempt) {
        gpib::ibsta = 0;
        gpib::iberr = 99;
        EXPECT_EQ(gpib::ibdev(0, 23, 0, 13, 1, 0), -1);  // 40 had the entry point been called
        EXPECT_EQ(gpib::ibsta, gpib::ERR);
        EXPECT_EQ(gpib::iberr, gpib::EDVR);
        EXPECT_EQ(gpib::ibcntl, ELIBACC);  // not errno, which dlsym does not set
        EXPECT_EQ(gpib::GpibResolve("ibdev"), nullptr);
    }
}

}  // namespace
