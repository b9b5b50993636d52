#pragma once
// Values on the command lines of the program's developer tools (the stand-in server, the demo's
// helpers, the report runner and the benchmarks).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DateTime.h"

namespace platform {

// A whole decimal number of at most twelve digits within [lo, hi]; no sign, no blanks.
inline bool ParseNumberArgument(std::string_view text, int64_t lo, int64_t hi, int64_t& out) {
  if (text.empty() || text.size() > 12) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// A date written YYYY-MM-DD that exists in the calendar.
inline bool ParseDateArgument(std::string_view text, TDateTime& out) {
  int64_t y, m, d;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!ParseNumberArgument(text.substr(0, 4), 1, 9999, y) ||
      !ParseNumberArgument(text.substr(5, 2), 1, 12, m) ||
      !ParseNumberArgument(text.substr(8, 2), 1, 31, d))
    return false;
  return TryEncodeDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), out);
}

// A date as ParseDateArgument reads it, YYYY-MM-DD.
inline std::string DateArgument(TDateTime date) {
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  std::string text = "0000-00-00";
  const auto put = [&text](size_t at, int digits, int value) {
    for (int i = digits - 1; i >= 0; --i, value /= 10)
      text[at + static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
  };
  put(0, 4, y);
  put(5, 2, m);
  put(8, 2, d);
  return text;
}

}  // namespace platform
