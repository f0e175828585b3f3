// Everything a page does that waits on a person or on the clock. The program uses the real
// dialogs and pauses; tests answer and record them instead.
#pragma once

#include <QString>

class QWidget;

class UiServices {
  public:
    virtual ~UiServices() = default;
    // Modal, OK only, no icon, the application's name as caption.
    virtual void Message(QWidget* parent, const QString& text) = 0;
    // The same with the critical icon (instrument error reports).
    virtual void CriticalMessage(QWidget* parent, const QString& text) = 0;
    // Empty when the user cancels.
    virtual QString OpenFileName(QWidget* parent, const QString& folder, const QString& filter) = 0;
    // `confirmReplace`: ask before an existing file is chosen (the dialog's own question).
    virtual QString SaveFileName(QWidget* parent, const QString& suggested, const QString& filter,
                                 bool confirmReplace) = 0;
    // A pause inside a handler (EEPROM write time, display steps).
    virtual void Pause(int milliseconds) = 0;
};
