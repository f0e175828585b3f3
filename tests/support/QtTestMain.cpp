// GoogleTest entry point for widget tests: one offscreen QApplication for the whole run.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("QV7x Evaluation Software");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
