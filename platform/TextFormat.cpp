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
  size_t size = pattern.size();
  for (const FormatArg& arg : args) size += arg.Text().size();
  std::string out;
  out.reserve(size);
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // The text up to the next placeholder in one piece.
    const size_t mark = pattern.find('%', i);
    if (mark == std::string_view::npos) {
      out.append(pattern.substr(i));
      break;
    }
    out.append(pattern.substr(i, mark - i));
    i = mark;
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
