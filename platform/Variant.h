#pragma once
// A small variant of our own: the values that filter expressions and dataset fields exchange.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

#include "platform/DateTime.h"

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
  static Variant Boolean(bool v);
  static Variant Word(uint16_t v);
  static Variant Integer(int32_t v);
  static Variant Double(double v);
  static Variant DateTime(TDateTime v);
  static Variant String(std::string v);  // UTF-8

  VarType Type() const { return type_; }
  bool IsNull() const { return type_ == VarType::Null; }

  // Conversions by the variant rules; EVariantError when the value does not convert.
  bool AsBoolean() const;
  double AsDouble() const;
  std::string AsString() const;

  // Raw access for the type it holds.
  bool BoolValue() const { return num_ != 0; }
  double NumValue() const { return num_; }
  const std::string& StrValue() const { return str_; }

 private:
  VarType type_ = VarType::Null;
  double num_ = 0;  // Boolean (0/1), Word, Integer, Double and DateTime all fit a double exactly
  std::string str_;
};

// Variant comparison: numbers and date-times numerically, strings as text, a string against a
// number after converting the string. Returns <0, 0, >0. Null handling and failures as documented
// in Variant.cpp (EVariantError when the two cannot be compared).
int CompareVariants(const Variant& a, const Variant& b);
bool VariantsEqual(const Variant& a, const Variant& b);
Variant VariantNot(const Variant& a);
Variant VariantAnd(const Variant& a, const Variant& b);
Variant VariantOr(const Variant& a, const Variant& b);

}  // namespace platform
