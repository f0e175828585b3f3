// Keeps an answer that came too late from being taken for a later command's answer.
//
// The board's answers carry no sequence number. An answer that arrives after its command gave up
// is thrown away by the next command's purge, unless it arrives after that purge: then it would
// look exactly like the next command's own answer. So once a command goes unanswered, what it is
// still owed is remembered until it shows up (ahead of a later answer, or thrown away by a purge)
// or can no longer come; meanwhile an answer that may be that late one is not accepted.
//
// The board answers in order, so a late answer always comes ahead of the answers to later
// requests; an answer more than one time limit late is taken as lost. A board that keeps
// answering one answer behind cannot be told from one that answers in step after a lost answer
// except by letting the line fall quiet, so after such an answer the next command waits for that.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

class LateAnswers {
  public:
    using Clock = std::chrono::steady_clock;
    // Every answer has a fixed length and ends with its command's acknowledge byte.
    struct Shape {
        size_t length;
        uint8_t ack;
    };

    // What is counted as owed at most: a few answers; a line further behind is out of step anyway.
    static constexpr size_t kMostOwed = 8;

    // At the start of each command, with the received bytes its purge threw away.
    void Purged(size_t discarded, Clock::time_point now);
    // Bytes of a late answer that may still arrive ahead of the next command's answer.
    size_t Owed() const { return debt_ ? debt_->missing : 0; }
    // Set after an answer that may have been the late one: the line has lost step, and the next
    // command first lets it fall quiet until this time (taking what is owed, if it comes).
    std::optional<Clock::time_point> QuietUntil() const;
    // Whether the bytes on the line may be (the start of) the late answer rather than the
    // command's own; waiting a little for the rest of the line can then settle it.
    bool MayBeTheLateOne(const uint8_t* line, size_t got) const;
    // After the read: where the command's own answer starts on the line, or nothing when it did
    // not arrive whole and beyond doubt (what is missing is then owed for a while).
    std::optional<size_t> Settle(const uint8_t* line, size_t got, Shape shape,
                                 Clock::time_point windowEnd, std::chrono::milliseconds window,
                                 Clock::time_point now);

  private:
    struct Debt {
        size_t missing;  // the last `missing` bytes of the answers still to come
        uint8_t ack;     // the last of them, when the last answer is a success
        Clock::time_point until;
        bool outOfStep;  // an answer was received that may have been the late one
    };

    std::optional<Debt> debt_;
};
