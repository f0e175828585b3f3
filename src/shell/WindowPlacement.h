// Where the window opens: where it was left last time, or else at the size its pages prefer,
// within the screen's available area (a window manager may not enforce the minimum, and Qt alone
// would open it at two thirds of the screen).
#pragma once

#include <QByteArray>

class QSettings;
class QWidget;

// The preferred size (never less than the minimum), bounded by the available area of the
// window's screen, and centred on it.
void PlaceAtPreferredSize(QWidget& window);

// The window's size and position kept in the user's settings between runs (saveGeometry).
class RememberedPlace {
  public:
    explicit RememberedPlace(QSettings& settings) : settings_(settings) {}
    // Empty when none was kept.
    QByteArray Load() const;
    void Save(const QWidget& window);

  private:
    QSettings& settings_;
};
