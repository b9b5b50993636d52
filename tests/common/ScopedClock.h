#pragma once
// A fixed "now" for the lifetime of the guard: the program's dates (today, the current year, the
// time a reason is stamped with) then come out the same on every run.
#include <memory>

#include "platform/DateTime.h"

namespace testcommon {

class FixedClock : public platform::Clock {
 public:
  explicit FixedClock(platform::TDateTime now) : now_(now) {}
  platform::TDateTime Now() const override { return now_; }

 private:
  platform::TDateTime now_;
};

class ScopedClock {
 public:
  explicit ScopedClock(platform::TDateTime now) {
    platform::SetClock(std::make_shared<FixedClock>(now));
  }
  ~ScopedClock() { platform::SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;
};

}  // namespace testcommon
