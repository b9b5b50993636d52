#pragma once
// Query parameters: one per ":name" marker of an SQL text, in the order of the markers. A
// parameter carries a field type (the wire type code), a parameter type and a value or null.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Field.h"
#include "platform/Variant.h"

namespace platform {

enum TParamType : uint8_t { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam {
 public:
  TParam() = default;
  TParam(std::string name, TFieldType type, TParamType paramType)
      : Name(std::move(name)), DataType(type), ParamType(paramType) {}

  std::string Name;
  TFieldType DataType = ftUnknown;
  TParamType ParamType = ptUnknown;

  bool IsNull() const { return value_.IsNull(); }
  void Clear() { value_ = Variant(); }
  const Variant& Value() const { return value_; }
  // Setting a value of an untyped parameter gives it the type of the value.
  void SetValue(const Variant& value);

  // Typed setters: they set the data type as well.
  void SetAsString(std::string text);  // ftString, UTF-8
  void SetAsInteger(int32_t value);    // ftInteger
  void SetAsSmallInt(int16_t value);   // ftSmallint
  void SetAsWord(uint16_t value);      // ftWord
  void SetAsFloat(double value);       // ftFloat
  void SetAsCurrency(double value);    // ftCurrency
  void SetAsBoolean(bool value);       // ftBoolean
  void SetAsDate(TDateTime value);     // ftDate
  void SetAsTime(TDateTime value);     // ftTime
  void SetAsDateTime(TDateTime value); // ftDateTime
  void SetAsBlob(std::string bytes);   // ftBlob
  void SetAsMemo(std::string text);    // ftMemo

  // Reading by the variant rules (null reads as "", 0 and false).
  std::string AsString() const;
  int32_t AsInteger() const;
  double AsFloat() const;
  bool AsBoolean() const;
  TDateTime AsDateTime() const;

 private:
  Variant value_;
};

class TParams {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TParam& operator[](int i) { return items_.at(static_cast<size_t>(i)); }
  const TParam& operator[](int i) const { return items_.at(static_cast<size_t>(i)); }
  TParam& CreateParam(TFieldType type, std::string name, TParamType paramType);
  void Clear() { items_.clear(); }
  TParam* FindParam(const std::string& name);  // case-insensitive; the first of that name
  TParam& ParamByName(const std::string& name);  // raises EDatabaseError when absent
  void Assign(const TParams& other) { items_ = other.items_; }

  // Finds the ":name" markers of an SQL text. Text between single or double quotes is not
  // scanned, "::" is a literal colon, and a name may itself be quoted (:"name"). With doCreate the
  // list is emptied and gets one untyped null parameter per marker, in order. Returns the names.
  std::vector<std::string> ParseSQL(std::string_view sql, bool doCreate);

 private:
  std::vector<TParam> items_;
};

}  // namespace platform
