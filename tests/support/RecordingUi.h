// Answers and records what a page would show or wait for, so tests run without a person and
// without sleeping.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "UiServices.h"

class RecordingUi : public UiServices {
  public:
    struct Pause {
        int milliseconds;
        size_t requestsBefore;  // wire requests recorded when the pause began
    };

    void Message(QWidget*, const QString& text) override { messages << text; }
    void CriticalMessage(QWidget*, const QString& text) override {
        messages << text;
        critical << text;
    }
    QString OpenFileName(QWidget*, const QString& folder, const QString&) override {
        return NextFile(folder);
    }
    QString SaveFileName(QWidget*, const QString& suggested, const QString&,
                         bool confirmReplace) override {
        replaceConfirmations.push_back(confirmReplace);
        return NextFile(suggested);
    }
    void Pause(int milliseconds) override {
        pauses.push_back({milliseconds, requestCount ? requestCount() : 0});
    }

    QStringList messages;
    QStringList critical;  // those of the messages shown with the critical icon
    std::vector<struct Pause> pauses;
    std::deque<QString> fileAnswers;         // the next file dialogs' answers ("" cancels)
    QStringList fileDialogFolders;           // what each file dialog was opened with
    std::vector<bool> replaceConfirmations;  // each save dialog's replace question
    std::function<size_t()> requestCount;

  private:
    QString NextFile(const QString& start) {
        fileDialogFolders << start;
        if (fileAnswers.empty()) return {};
        QString answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
};
