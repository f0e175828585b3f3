// Lets another thread interrupt the board thread's poll().
#pragma once

namespace sim {

class Waker {
  public:
    Waker();
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

    int Fd() const;
    void Wake();
    void Reset();

  private:
    int fd_;
};

}  // namespace sim
