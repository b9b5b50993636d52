#pragma once
// Paces the painting of what changes far more often than an eye can follow (a report steps its
// progress once per employee and day): at most once per interval, always the latest state.
#include <QElapsedTimer>
#include <cstdint>
#include <functional>

namespace app {

class TPaintPace {
 public:
  static constexpr int64_t kIntervalMs = 50;
  using TClock = std::function<int64_t()>;  // monotonic milliseconds

  TPaintPace() { monotonic_.start(); }

  // Whether the interval since the last painting has passed; true before the first one.
  bool Due() const { return !painted_ || Now() - last_ >= kIntervalMs; }
  // A painting happened now.
  void Painted() {
    painted_ = true;
    last_ = Now();
  }
  // Tests step the time by hand.
  void SetClock(TClock clock) { clock_ = std::move(clock); }

 private:
  int64_t Now() const { return clock_ ? clock_() : monotonic_.elapsed(); }

  QElapsedTimer monotonic_;
  TClock clock_;
  bool painted_ = false;
  int64_t last_ = 0;
};

}  // namespace app
