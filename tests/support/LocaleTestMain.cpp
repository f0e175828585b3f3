// GoogleTest entry point for tests without widgets: the locale is taken from the environment
// (LANG, LC_ALL) as a program that follows the desktop's language takes it, so that the runs
// under a language with a decimal comma exercise the conversions as the user's desktop would.
#include <gtest/gtest.h>

#include <clocale>

#include "TestLanguage.h"

int main(int argc, char** argv) {
    TakeLanguageArgument(argc, argv);
    std::setlocale(LC_ALL, "");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
