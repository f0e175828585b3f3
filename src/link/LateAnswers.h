// Keeps an answer that came too late from being taken for a later command's answer.
//
// The board's answers carry no sequence number. An answer that arrives after its command gave up
// is thrown away by the next command's purge, unless it arrives after that purge: then it would
// look exactly like the next command's own answer. So once a command goes unanswered, what it
// is still owed is remembered until it shows up (ahead of a later answer, or thrown away by a
// purge) or can no longer come; meanwhile an answer that may be that late one is not accepted.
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

    // At the start of each command, with the received bytes its purge threw away.
    void Purged(size_t discarded, Clock::time_point now);
    // Bytes of a late answer that may still arrive ahead of the next command's answer.
    size_t Owed() const { return debt_ ? debt_->missing : 0; }
    // True once `got` bytes on the line hold the whole answer beyond doubt, so the read can end.
    bool Complete(const uint8_t* line, size_t got, Shape shape) const;
    // After the read: where the command's own answer starts on the line, or nothing when it did
    // not arrive whole and beyond doubt (its own answer is then owed for a while).
    std::optional<size_t> Settle(const uint8_t* line, size_t got, Shape shape,
                                 std::chrono::milliseconds window, Clock::time_point now);

  private:
    struct Debt {
        size_t missing;  // the last `missing` bytes of an answer, the last being `ack`
        uint8_t ack;
        Clock::time_point until;
    };
    bool MayBeTheLateOne(const uint8_t* line, size_t got) const;

    std::optional<Debt> debt_;
};
