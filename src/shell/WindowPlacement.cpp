/*
 * Sizes a window to its preferred size, capped by its screen's available area, and centres it
 * there; it also saves and restores the window geometry under a single settings key.
 */
#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QWidget>

namespace {

constexpr const char* kGeometryKey = "window/geometry";

QScreen* ScreenOf(const QWidget& window) {
    if (QScreen* screen = window.screen()) return screen;
    // A window not yet on a screen falls back to the primary screen; with no screen at all the
    // caller does nothing.
    return QGuiApplication::primaryScreen();
}

}  // namespace

void PlaceAtPreferredSize(QWidget& window) {
    QScreen* screen = ScreenOf(window);
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    // A hint of 900x700 on an available area of 1280x680 gives 900x680.
    const QSize size = window.sizeHint()
                           .expandedTo(window.minimumSizeHint())
                           .expandedTo(window.minimumSize())
                           .boundedTo(room.size());
    window.resize(size);
    // alignedRect centres the rectangle within the available area, including any offset of that
    // area on the screen.
    window.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, room).topLeft());
}

QByteArray RememberedPlace::Load() const { return settings_.value(kGeometryKey).toByteArray(); }

void RememberedPlace::Save(const QWidget& window) {
    settings_.setValue(kGeometryKey, window.saveGeometry());
}
