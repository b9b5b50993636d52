/*
 * Implements Variant's conversions, its comparison and its three-valued logic. A Variant is a
 * value tagged by VarType: Boolean, Word, Integer, Double and DateTime keep a number in num_, and
 * String keeps a text. Each conversion switches on the type and throws EVariantError when the
 * value cannot become the asked kind; Null never converts. VariantRelation compares non-null
 * values through CompareValues, which reads a text side as the other side's kind. VariantAnd and
 * VariantOr treat Null as unknown.
 */
#include "platform/Variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/DateText.h"
#include "platform/TextFormat.h"
#include "resources/ClientStrings.h"

namespace platform {

namespace {

[[noreturn]] void ThrowCannotConvert(VarType from, const char* to) {
  // The message names the source type and the target kind, as in Format(kVariantNotConverted,
  // {"Null", "Double"}).
  throw EVariantError(Format(res::kVariantNotConverted, {VarTypeName(from), to}));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

template <typename T>
int ThreeWay(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

VarRelation FromThreeWay(int c) {
  return c < 0 ? VarRelation::Less : (c > 0 ? VarRelation::Greater : VarRelation::Equal);
}

// A text compared with a number or a date-time, read as the other side's kind: against a date-time
// by the program's date reading first ("01.03.2024" is that day, not a number), then as a day
// count; against a number by the number syntax.
double TextAs(const Variant& text, VarType other) {
  double v = 0;
  // A text that is neither a date nor a number throws here instead of comparing unequal: "abc"
  // against 5 throws a String-to-Double error.
  if (other == VarType::DateTime && TryTextToDateTime(text.StrValue(), v)) return v;
  if (!TryStrToFloat(text.StrValue(), v)) ThrowCannotConvert(text.Type(), VarTypeName(other));
  return v;
}

// Both sides non-null.
int CompareValues(const Variant& a, const Variant& b) {
  const VarType ta = a.Type();
  const VarType tb = b.Type();
  // Two numeric sides compare by their stored numbers, whatever their own types.
  if (a.IsNumeric() && b.IsNumeric()) return ThreeWay(a.NumValue(), b.NumValue());
  if (ta == VarType::String && tb == VarType::String) {
    // std::string::compare orders byte by byte, so the comparison is case-sensitive and follows
    // UTF-8 byte order; the result is folded to -1, 0 or 1.
    const int c = a.StrValue().compare(b.StrValue());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Both sides go through AsBoolean, so true against 5 is 1 against 1 and gives Equal, and a text
  // other than True or False throws.
  if (ta == VarType::Boolean || tb == VarType::Boolean)
    return ThreeWay(static_cast<int>(a.AsBoolean()), static_cast<int>(b.AsBoolean()));
  // A text against a number or a date-time.
  if (ta == VarType::String) return ThreeWay(TextAs(a, tb), b.NumValue());
  // Reached with the text on b's side, read against a's type.
  return ThreeWay(a.NumValue(), TextAs(b, ta));
}

}  // namespace

const char* VarTypeName(VarType type) {
  switch (type) {
    case VarType::Null: return "Null";
    case VarType::Boolean: return "Boolean";
    case VarType::Word: return "Word";
    case VarType::Integer: return "Integer";
    case VarType::Double: return "Double";
    case VarType::DateTime: return "Date";
    case VarType::String: return "String";
  }
  // Reached only for a value outside the enumeration.
  return "Unknown";
}

Variant Variant::String(std::string v) {
  Variant r;
  r.type_ = VarType::String;
  r.str_ = std::move(v);
  return r;
}

bool Variant::AsBoolean() const {
  switch (type_) {
    case VarType::Boolean:
    case VarType::Word:
    case VarType::Integer:
    case VarType::Double:
    case VarType::DateTime:
      return num_ != 0;
    case VarType::String: {
      bool v = false;
      if (TryStrToBool(str_, v)) return v;
      break;
    }
    case VarType::Null:
      break;
  }
  ThrowCannotConvert(type_, "Boolean");
}

double Variant::AsDouble() const {
  switch (type_) {
    case VarType::Boolean:
    case VarType::Word:
    case VarType::Integer:
    case VarType::Double:
    case VarType::DateTime:
      return num_;
    case VarType::String: {
      double v = 0;
      if (TryStrToFloat(str_, v)) return v;
      break;
    }
    case VarType::Null:
      break;
  }
  ThrowCannotConvert(type_, "Double");
}

std::string Variant::AsString() const {
  switch (type_) {
    case VarType::String:
      return str_;
    case VarType::Boolean:
      // These are the same words TryStrToBool accepts, so the text reads back as the same Boolean.
      return num_ != 0 ? "True" : "False";
    case VarType::Word:
    case VarType::Integer:
      // The int64_t cast prints the stored number without a fraction.
      return std::to_string(static_cast<int64_t>(num_));
    case VarType::DateTime:
      return DateTimeToStr(num_);
    case VarType::Double:
      return FloatToStr(num_);
    case VarType::Null:
      break;
  }
  ThrowCannotConvert(type_, "String");
}

std::string FloatToStr(double value, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
  // With 15 significant digits in the general format, 0.1 + 0.2 prints as "0.3" rather than with
  // its binary rounding tail.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string s(buf, res.ptr);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.') {
      out += fs.DecimalSeparator;
    } else if (c == 'e') {
      // "1e+20" -> "1E20", "1.5e-05" -> "1,5E-5"
      out += 'E';
      size_t j = i + 1;
      if (s[j] == '-') out += '-';
      if (s[j] == '+' || s[j] == '-') ++j;
      while (j + 1 < s.size() && s[j] == '0') ++j;
      out.append(s, j, std::string::npos);
      break;
    } else {
      out += c;
    }
  }
  return out;
}

bool TryStrToBool(std::string_view s, bool& value) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  std::string word;
  // At most six characters are collected, enough to tell "TRUE" and "FALSE" from longer words such
  // as "TRUEX"; the match ignores case and any blanks or control characters at the ends.
  for (size_t i = b; i < e && word.size() <= 5; ++i) word += UpperAscii(s[i]);
  if (word == "TRUE") {
    value = true;
    return true;
  }
  if (word == "FALSE") {
    value = false;
    return true;
  }
  return false;
}

bool TryStrToFloat(std::string_view s, double& value, const FormatSettings& fs) {
  const size_t n = s.size();
  size_t i = 0;
  while (i < n && s[i] == ' ') ++i;
  // The validated number in the form std::from_chars reads (which ignores the process locale).
  std::string buf;
  buf.reserve(n + 1);
  if (i < n && (s[i] == '+' || s[i] == '-')) {
    // A '+' is dropped, since std::from_chars does not accept a leading plus.
    if (s[i] == '-') buf += '-';
    ++i;
  }
  size_t digits = 0;
  while (i < n && IsDigit(s[i])) {
    buf += s[i++];
    ++digits;
  }
  if (i < n && s[i] == fs.DecimalSeparator) {
    buf += '.';
    ++i;
    while (i < n && IsDigit(s[i])) {
      buf += s[i++];
      ++digits;
    }
  }
  // The digit count spans the integer and fraction parts, so ",5" with a comma separator reads as
  // 0.5, while a lone separator fails.
  if (digits == 0) return false;
  if (i < n && (s[i] == 'E' || s[i] == 'e')) {
    buf += 'e';
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) buf += s[i++];
    size_t expDigits = 0;
    while (i < n && IsDigit(s[i])) {
      buf += s[i++];
      ++expDigits;
    }
    // An exponent marker needs digits: "1E" and "1E+" fail.
    if (expDigits == 0) return false;
  }
  while (i < n && s[i] == ' ') ++i;
  if (i != n) return false;
  double v = 0;
  const auto res = std::from_chars(buf.data(), buf.data() + buf.size(), v);
  // Overflow such as "1E400" fails through the error code or the finiteness check, and value keeps
  // its old contents.
  if (res.ec != std::errc() || res.ptr != buf.data() + buf.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

VarRelation VariantRelation(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull())
    return a.IsNull() && b.IsNull() ? VarRelation::Equal : VarRelation::NotEqual;
  return FromThreeWay(CompareValues(a, b));
}

Variant VariantNot(const Variant& a) {
  if (a.IsNull()) return Variant();
  return Variant::Boolean(!a.AsBoolean());
}

Variant VariantAnd(const Variant& a, const Variant& b) {
  // Both operands convert first, so a bad operand is reported whatever the other holds.
  const int x = a.IsNull() ? -1 : static_cast<int>(a.AsBoolean());
  const int y = b.IsNull() ? -1 : static_cast<int>(b.AsBoolean());
  // False decides even against Null: false And Null is false, while true And Null is Null.
  if (x == 0 || y == 0) return Variant::Boolean(false);
  if (x < 0 || y < 0) return Variant();
  return Variant::Boolean(true);
}

Variant VariantOr(const Variant& a, const Variant& b) {
  const int x = a.IsNull() ? -1 : static_cast<int>(a.AsBoolean());
  const int y = b.IsNull() ? -1 : static_cast<int>(b.AsBoolean());
  // True decides even against Null; false Or Null is Null.
  if (x == 1 || y == 1) return Variant::Boolean(true);
  if (x < 0 || y < 0) return Variant();
  return Variant::Boolean(false);
}

}  // namespace platform
