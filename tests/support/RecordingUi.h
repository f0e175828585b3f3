// Answers and records what a page would show or wait for, so tests run without a person and
// without sleeping.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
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
        pauses.push_back({milliseconds, Requests()});
        if (stopAtPause == pauses.size()) RequestStop();
        if (onPause) onPause(milliseconds);
    }
    // Called by the page between board commands during a run.
    void KeepAlive() override {
        ++keptAlive;
        if (stopAtRequest > 0 && Requests() >= stopAtRequest) RequestStop();
    }

    // A timer that ticks only when the test says so; every start and stop is recorded.
    class Timer : public UiTimer {
      public:
        Timer(RecordingUi& ui, std::function<void()> tick) : ui_(ui), tick_(std::move(tick)) {
            ui_.timers.push_back(this);
        }
        ~Timer() override { std::erase(ui_.timers, this); }
        void Start(int milliseconds) override {
            active_ = true;
            ui_.timerEvents.push_back({milliseconds, ui_.Requests(), ui_.pauses.size()});
        }
        void Stop() override {
            active_ = false;
            ui_.timerEvents.push_back({0, ui_.Requests(), ui_.pauses.size()});
        }
        bool IsActive() const override { return active_; }
        // One tick, as the event loop would run it; false when the timer is stopped. A tick
        // that falls inside a run is left out, as the program leaves it out.
        bool Fire() {
            if (active_ && !ui_.Running()) tick_();
            return active_;
        }

      private:
        RecordingUi& ui_;
        std::function<void()> tick_;
        bool active_ = false;
    };
    struct TimerEvent {
        int milliseconds;  // the period started, 0 for a stop
        size_t requestsBefore;
        size_t pausesBefore;
    };
    std::unique_ptr<UiTimer> CreateTimer(std::function<void()> tick) override {
        return std::make_unique<Timer>(*this, std::move(tick));
    }
    // Ticks every running timer once; false when none runs.
    bool Tick() {
        bool any = false;
        for (Timer* t : std::vector<Timer*>(timers)) any = t->Fire() || any;
        return any;
    }

    QStringList messages;
    QStringList critical;  // those of the messages shown with the critical icon
    std::vector<struct Pause> pauses;
    std::deque<QString> fileAnswers;         // the next file dialogs' answers ("" cancels)
    QStringList fileDialogFolders;           // what each file dialog was opened with
    std::vector<bool> replaceConfirmations;  // each save dialog's replace question
    std::function<size_t()> requestCount;
    std::function<void(int)> onPause;  // runs at each pause, while the handler waits
    std::vector<Timer*> timers;        // the timers that exist now
    std::vector<TimerEvent> timerEvents;
    // The person presses Stop while the handler waits at this pause (counting from 1 since the
    // last clear of `pauses`; 0: never), or at the first board command once this many requests
    // were recorded (0: never).
    size_t stopAtPause = 0;
    size_t stopAtRequest = 0;
    size_t keptAlive = 0;  // board commands the page told of during its runs

  private:
    size_t Requests() const { return requestCount ? requestCount() : 0; }
    QString NextFile(const QString& start) {
        fileDialogFolders << start;
        if (fileAnswers.empty()) return {};
        QString answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
};
