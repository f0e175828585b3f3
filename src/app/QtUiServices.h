#pragma once

#include "UiServices.h"

class QtUiServices : public UiServices {
  public:
    void Message(QWidget* parent, const QString& text) override;
    void CriticalMessage(QWidget* parent, const QString& text) override;
    QString OpenFileName(QWidget* parent, const QString& folder, const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& suggested, const QString& filter,
                         bool confirmReplace) override;
    void Pause(int milliseconds) override;
    std::unique_ptr<UiTimer> CreateTimer(std::function<void()> tick) override;
};
