// Everything a page does that waits on a person or on the clock. The program uses the real
// dialogs and pauses; tests answer and record them instead.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "RunState.h"

class QAbstractButton;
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
    // A wait between samples, which a stop request ends early: nothing on the chip waits on it.
    virtual void Delay(int milliseconds) { Pause(milliseconds); }
    // A page's window timer (the Real-time poll), owned by the page. It does not tick while a
    // run is active.
    virtual std::unique_ptr<UiTimer> CreateTimer(std::function<void()> tick) = 0;

    // A run: one action from its button to its end. While it runs the window stays live (pauses
    // and the time between board commands serve it), and no control acts but `stop` (nullptr for
    // an action nothing stops); Esc requests the stop too. A run begun inside a run is part of
    // it. The stop request holds until the next run begins. The window's services add their
    // input gate around the outermost run.
    virtual void BeginRun(QWidget* /*window*/, QAbstractButton* stop) {
        run_.Begin(stop != nullptr);
    }
    virtual void EndRun() {
        if (run_.End()) run_.FinishAfterRun();
    }
    // Between board commands during a run.
    virtual void KeepAlive() {}
    bool Running() const { return run_.Running(); }
    bool Stoppable() const { return run_.Stoppable(); }
    // Stop, Esc and closing the window: the handler ends at its next safe point.
    void RequestStop() { run_.RequestStop(); }
    bool StopRequested() const { return run_.StopRequested(); }
    // Runs once when the current run ends, or at once when none runs (the close box during a run).
    void AfterRun(std::function<void()> action) { run_.AfterRun(std::move(action)); }

  protected:
    RunState& Run() { return run_; }

  private:
    RunState run_;
};
