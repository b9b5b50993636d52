#pragma once
// Positional formatting of the program's own message texts ("Обработка %s", "... = %d) OR").
// The pattern always comes from the string table; arguments are inserted as plain text and are
// never read as a pattern, so data can never change the shape of a message or a statement.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

// One argument of Format: a text or a whole number, kept as its text.
class FormatArg {
 public:
  FormatArg(std::string_view text) : text_(text) {}
  FormatArg(const char* text) : text_(text ? text : "") {}
  FormatArg(const std::string& text) : text_(text) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                          !std::is_same_v<T, char>,
                                      int> = 0>
  FormatArg(T value) : text_(std::to_string(value)) {}

  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// Replaces each of %s, %S and %d in the pattern by the next argument's text and %% by "%".
// A placeholder without an argument, an argument without a placeholder, or any other character
// after "%" is a fault of the pattern and throws std::invalid_argument naming the pattern.
std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);

}  // namespace platform
