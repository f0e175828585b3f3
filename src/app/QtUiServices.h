#pragma once

#include <chrono>
#include <memory>

#include "UiServices.h"

class RunInputGate;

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

  protected:
    void RunBegan(QWidget* window, QAbstractButton* stop) override;
    void RunEnded() override;

  private:
    void Wait(int milliseconds, bool endsOnStop);
    void Serve();

    std::unique_ptr<RunInputGate> gate_;
    std::chrono::steady_clock::time_point served_;
};
