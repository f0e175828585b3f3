// GoogleTest entry point for widget tests: one offscreen QApplication for the whole run (it
// takes the locale from the environment, as the program does).
#include <gtest/gtest.h>

#include <QApplication>

#include "QtUiServices.h"
#include "TestLanguage.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TakeLanguageArgument(argc, argv);  // before the QApplication takes the locale
    QApplication app(argc, argv);
    QApplication::setApplicationName("QV7x Evaluation Software");
    UseProgramNotation();  // as the program does
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
