// Everything a page does that waits on a person or on the clock. The program uses the real
// dialogs and pauses; tests answer and record them instead.
#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

// A repeating timer on the user-interface thread. Its action runs from the event loop, so it
// never runs inside a handler; it stops when stopped or destroyed.
class UiTimer {
  public:
    virtual ~UiTimer() = default;
    // (Re)starts: the first tick comes one period from now.
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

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
    // A page's window timer (the Real-time poll), owned by the page.
    virtual std::unique_ptr<UiTimer> CreateTimer(std::function<void()> tick) = 0;
};
