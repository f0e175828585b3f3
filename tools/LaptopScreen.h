// The offscreen platform with one screen of a laptop's size, 1280 x 720, for the programs that
// render the window without a display (the screenshots, the fit tests).
#pragma once

#include <QFile>
#include <QSize>
#include <QString>

inline constexpr QSize kLaptopScreen{1280, 720};

// Sets QT_QPA_PLATFORM for the application object made next; the screen is described in a file
// in `folder`, which must outlive that object. False when the file cannot be written.
inline bool UseLaptopScreen(const QString& folder) {
    QFile config(folder + "/screen.json");
    if (!config.open(QIODevice::WriteOnly)) return false;
    config.write(QStringLiteral(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": %1, )"
                                R"("height": %2, "logicalDpi": 96, "dpr": 1}]})")
                     .arg(kLaptopScreen.width())
                     .arg(kLaptopScreen.height())
                     .toUtf8());
    config.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.fileName()).toLocal8Bit());
    return true;
}
