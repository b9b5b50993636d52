#pragma once
// A small variant of our own: the values that filter expressions and dataset fields exchange.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

namespace platform {

enum class VarType { Null, Boolean, Word, Integer, Double, DateTime, String };

// Raised when values cannot be converted, compared or combined.
class EVariantError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Variant {
 public:
  Variant() = default;  // Null
  // Inline: a filtered scan makes one per row and field, so they must cost next to nothing.
  static Variant Boolean(bool v) { return Variant(VarType::Boolean, v ? 1 : 0); }
  static Variant Word(uint16_t v) { return Variant(VarType::Word, v); }
  static Variant Integer(int32_t v) { return Variant(VarType::Integer, v); }
  static Variant Double(double v) { return Variant(VarType::Double, v); }
  static Variant DateTime(TDateTime v) { return Variant(VarType::DateTime, v); }
  static Variant String(std::string v);  // UTF-8

  // In-place setters that keep the text buffer for reuse.
  void SetNull() { Assign(VarType::Null, 0); }
  void SetBoolean(bool v) { Assign(VarType::Boolean, v ? 1 : 0); }

  VarType Type() const { return type_; }
  bool IsNull() const { return type_ == VarType::Null; }
  // Word, Integer, Double or DateTime: the value is NumValue().
  bool IsNumeric() const {
    return type_ == VarType::Word || type_ == VarType::Integer || type_ == VarType::Double ||
           type_ == VarType::DateTime;
  }

  // Conversions by the variant rules; EVariantError when the value does not convert, and always
  // for Null. AsBoolean: a Boolean, a number (non-zero is true), or the text "TRUE"/"FALSE" in any
  // case. AsDouble: numbers and date-times as they are, a Boolean as 1 or 0, a text by the number
  // syntax of TryStrToFloat. AsString: texts as they are, Booleans "True"/"False", numbers and
  // date-times as the Russian formats write them ("1,5", "01.03.2024 9:05:00").
  bool AsBoolean() const;
  double AsDouble() const;
  std::string AsString() const;

  // Raw access for the type it holds.
  bool BoolValue() const { return num_ != 0; }
  double NumValue() const { return num_; }
  const std::string& StrValue() const { return str_; }

 private:
  Variant(VarType type, double num) : type_(type), num_(num) {}
  void Assign(VarType type, double num) {
    type_ = type;
    num_ = num;
    str_.clear();
  }

  VarType type_ = VarType::Null;
  double num_ = 0;  // Boolean (0/1), Word, Integer, Double and DateTime all fit a double exactly
  std::string str_;
};

const char* VarTypeName(VarType type);

// The program's number syntax, checked by hand and never through the process locale: optional
// blanks, optional sign, digits with at most one decimal separator (fs.DecimalSeparator), an
// optional exponent "E"/"e" with optional sign and digits, optional blanks. At least one mantissa
// digit. False for anything else and for values beyond the range of a double.
bool TryStrToFloat(std::string_view text, double& value,
                   const FormatSettings& fs = DefaultFormatSettings());

// A double in fifteen significant digits with the settings' decimal separator: "1,5", "100",
// "1E20", "1,5E-5"; "NAN", "INF" and "-INF" for the values that have no digits.
std::string FloatToStr(double value, const FormatSettings& fs = DefaultFormatSettings());

// "TRUE" or "FALSE" in any case, surrounded by blanks or control characters.
bool TryStrToBool(std::string_view text, bool& value);

// How two variants relate. NotEqual is the answer when exactly one side is Null: Null is neither
// less nor greater than a value, only different from it.
enum class VarRelation { Less, Equal, Greater, NotEqual };

// Variant comparison, as the filter language uses it:
// - Null = Null; Null against a value is NotEqual (so "=" is false, "<>" true, and every ordering
//   comparison false: a null field never passes "X < 5" nor "X > 5").
// - Two texts compare as text (byte order of UTF-8, that is code point order, case-sensitive).
// - Numbers and date-times compare numerically (a date-time is its day count).
// - A Boolean against anything: the other side by AsBoolean; False < True.
// - A text against a number: the text converted by TryStrToFloat. Against a date-time: the text
//   read as a date-time (TryTextToDateTime, platform/DateText.h), else as a day count by
//   TryStrToFloat. Both under the Russian settings; EVariantError when it does not convert.
VarRelation VariantRelation(const Variant& a, const Variant& b);

// Logical operators on variants. Operands convert by AsBoolean (EVariantError when they do not);
// Null follows three-valued logic: NOT Null is Null; False AND Null is False, True AND Null is
// Null; True OR Null is True, False OR Null is Null. Results are Booleans or Null.
Variant VariantNot(const Variant& a);
Variant VariantAnd(const Variant& a, const Variant& b);
Variant VariantOr(const Variant& a, const Variant& b);

}  // namespace platform
