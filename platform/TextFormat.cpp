#include "platform/TextFormat.h"

#include <stdexcept>

namespace platform {

namespace {
[[noreturn]] void PatternFault(std::string_view pattern, const char* what) {
  throw std::invalid_argument(std::string("Format: ") + what + " in \"" + std::string(pattern) +
                              "\"");
}
}  // namespace

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
  std::string out;
  out.reserve(pattern.size() + 16 * args.size());
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i + 1 >= pattern.size()) PatternFault(pattern, "a lone % at the end");
    const char marker = pattern[++i];
    if (marker == '%') {
      out += '%';
    } else if (marker == 's' || marker == 'S' || marker == 'd') {
      if (next == args.end()) PatternFault(pattern, "too few arguments");
      out += next->Text();
      ++next;
    } else {
      PatternFault(pattern, "an unknown placeholder");
    }
  }
  if (next != args.end()) PatternFault(pattern, "too many arguments");
  return out;
}

}  // namespace platform
