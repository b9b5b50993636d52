#include "platform/TextFormat.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {
[[noreturn]] void PatternFault(std::string_view pattern, const char* what) {
  throw std::invalid_argument(std::string("Format: ") + what + " in \"" + std::string(pattern) +
                              "\"");
}
}  // namespace

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
  // Room for the pattern and every argument, written in place, the text between placeholders in
  // whole pieces; the placeholders themselves take no room, so the text is cut to its length.
  size_t size = pattern.size();
  for (const FormatArg& arg : args) size += arg.Text().size();
  std::string out(size, '\0');
  char* w = out.data();
  const auto put = [&w](std::string_view text) {
    if (text.empty()) return;
    std::memcpy(w, text.data(), text.size());
    w += text.size();
  };
  auto next = args.begin();
  size_t i = 0;
  while (i < pattern.size()) {
    const size_t mark = std::min(pattern.find('%', i), pattern.size());
    put(pattern.substr(i, mark - i));
    if (mark == pattern.size()) break;
    if (mark + 1 == pattern.size()) PatternFault(pattern, "a lone % at the end");
    const char marker = pattern[mark + 1];
    i = mark + 2;
    if (marker == '%') {
      *w++ = '%';
    } else if (marker == 's' || marker == 'S' || marker == 'd') {
      if (next == args.end()) PatternFault(pattern, "too few arguments");
      put(next->Text());
      ++next;
    } else {
      PatternFault(pattern, "an unknown placeholder");
    }
  }
  if (next != args.end()) PatternFault(pattern, "too many arguments");
  out.resize(static_cast<size_t>(w - out.data()));
  return out;
}

}  // namespace platform
