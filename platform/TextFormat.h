#pragma once
// Positional formatting of the program's own message texts ("Обработка %s", "... = %d) OR").
// The pattern always comes from the string table; arguments are inserted as plain text and are
// never read as a pattern, so data can never change the shape of a message or a statement.
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

// One argument of Format: a text or a whole number. A text is referred to, not copied: an
// argument lives only for the call it is written in. A number is kept as its decimal digits.
class FormatArg {
 public:
  FormatArg(std::string_view text) : text_(text.data()), length_(text.size()) {}
  FormatArg(const char* text) : FormatArg(std::string_view(text ? text : "")) {}
  FormatArg(const std::string& text) : FormatArg(std::string_view(text)) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                          !std::is_same_v<T, char>,
                                      int> = 0>
  FormatArg(T value) {
    length_ =
        static_cast<size_t>(std::to_chars(digits_, digits_ + sizeof digits_, value).ptr - digits_);
  }

  std::string_view Text() const { return std::string_view(text_ ? text_ : digits_, length_); }

 private:
  const char* text_ = nullptr;  // nullptr: the digits
  size_t length_ = 0;
  char digits_[24];  // the longest 64-bit number and its sign
};

// Replaces each of %s, %S and %d in the pattern by the next argument's text and %% by "%".
// A placeholder without an argument, an argument without a placeholder, or any other character
// after "%" is a fault of the pattern and throws std::invalid_argument naming the pattern.
std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);

}  // namespace platform
