#pragma once

#include <chrono>
#include <memory>

#include "UiServices.h"

class RunInputGate;

// One language in every window: the program's texts are English and its numbers in its own
// notation, so Qt's translations are not loaded, and what Qt's widgets and standard dialogs
// format themselves (sizes and dates in the file dialogs, a spin box's number) follows the
// same notation instead of the desktop's language. Called once, after the application object.
void UseProgramNotation();

class QtUiServices : public UiServices {
  public:
    QtUiServices();
    ~QtUiServices() override;
    void Message(QWidget* parent, const QString& text) override;
    void CriticalMessage(QWidget* parent, const QString& text) override;
    QString OpenFileName(QWidget* parent, const QString& folder, const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& suggested, const QString& filter,
                         bool confirmReplace) override;
    // Outside a run the handler holds the thread for the whole pause; inside one the window is
    // served until the pause's end, which may come later but never sooner.
    void Pause(int milliseconds) override;
    void Delay(int milliseconds) override;
    std::unique_ptr<UiTimer> CreateTimer(std::function<void()> tick) override;

    // Serves the window when it has waited longer than kServeEvery.
    void KeepAlive() override;

    static constexpr std::chrono::milliseconds kServeEvery{50};

    void BeginRun(QWidget* window, QAbstractButton* stop) override;
    void EndRun() override;

  private:
    void Wait(int milliseconds, bool endsOnStop);
    void Serve();

    std::unique_ptr<RunInputGate> gate_;
    std::chrono::steady_clock::time_point served_;
};
