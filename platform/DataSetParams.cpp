/*
 * Implements query parameters: typed values with setters that fix the data type, readers that map
 * null to "", 0, false or zero time, a name-keyed list, and a scanner that finds ":name" markers
 * in SQL text. ParseSQL may rebuild the list with one untyped parameter per marker; later SetValue
 * calls then give each parameter the type of its first non-null value. Lookups by name use
 * SameFieldName, so Latin and Cyrillic letter case is ignored.
 */
#include "platform/DataSetParams.h"

#include <cmath>

#include "platform/DataSet.h"
#include "platform/DateText.h"
#include "platform/TextFormat.h"
#include "resources/ClientStrings.h"

namespace platform {

void TParam::SetValue(const Variant& value) {
  value_ = value;
  // An explicit type, from a typed setter or from creation, is kept whatever the new value's type.
  if (DataType != ftUnknown) return;
  switch (value.Type()) {
    case VarType::Boolean: DataType = ftBoolean; break;
    case VarType::Word: DataType = ftWord; break;
    case VarType::Integer: DataType = ftInteger; break;
    case VarType::Double: DataType = ftFloat; break;
    case VarType::DateTime: DataType = ftDateTime; break;
    case VarType::String: DataType = ftString; break;
    // A null value leaves an untyped parameter untyped, so a later value may still set its type.
    case VarType::Null: break;
  }
}

void TParam::SetAsString(std::string text) {
  DataType = ftString;
  value_ = Variant::String(std::move(text));
}
void TParam::SetAsInteger(int32_t value) {
  DataType = ftInteger;
  value_ = Variant::Integer(value);
}
void TParam::SetAsSmallInt(int16_t value) {
  DataType = ftSmallint;
  // A smallint is held as an integer variant; only DataType records the narrower type.
  value_ = Variant::Integer(value);
}
void TParam::SetAsWord(uint16_t value) {
  DataType = ftWord;
  value_ = Variant::Word(value);
}
void TParam::SetAsFloat(double value) {
  DataType = ftFloat;
  value_ = Variant::Double(value);
}
void TParam::SetAsCurrency(double value) {
  DataType = ftCurrency;
  value_ = Variant::Double(value);
}
void TParam::SetAsBoolean(bool value) {
  DataType = ftBoolean;
  value_ = Variant::Boolean(value);
}
void TParam::SetAsDate(TDateTime value) {
  DataType = ftDate;
  value_ = Variant::DateTime(value);
}
void TParam::SetAsTime(TDateTime value) {
  DataType = ftTime;
  value_ = Variant::DateTime(value);
}
void TParam::SetAsDateTime(TDateTime value) {
  DataType = ftDateTime;
  value_ = Variant::DateTime(value);
}
void TParam::SetAsBlob(std::string bytes) {
  DataType = ftBlob;
  value_ = Variant::String(std::move(bytes));
}
void TParam::SetAsMemo(std::string text) {
  DataType = ftMemo;
  value_ = Variant::String(std::move(text));
}

std::string TParam::AsString() const { return value_.IsNull() ? std::string() : value_.AsString(); }

int32_t TParam::AsInteger() const {
  if (value_.IsNull()) return 0;
  // The value is rounded to a whole number before the range check, so 2.6 reads as 3. NaN or
  // anything outside the int32 range fails the comparison and raises.
  double d = std::nearbyint(value_.AsDouble());
  if (!(d >= -2147483648.0 && d <= 2147483647.0))
    throw EVariantError(Format(res::kParamNotAnInteger, {Name}));
  return static_cast<int32_t>(d);
}

double TParam::AsFloat() const { return value_.IsNull() ? 0 : value_.AsDouble(); }
bool TParam::AsBoolean() const { return value_.IsNull() ? false : value_.AsBoolean(); }

TDateTime TParam::AsDateTime() const {
  if (value_.IsNull()) return 0;
  if (value_.Type() == VarType::String) {
    TDateTime v;
    // Text in a date or time form is parsed first; text that does not parse falls back to the
    // variant's numeric conversion.
    if (TryTextToDateTime(value_.StrValue(), v)) return v;
  }
  return value_.AsDouble();
}

// ---------------------------------------------------------------------------------------------

TParam& TParams::CreateParam(TFieldType type, std::string name, TParamType paramType) {
  // The returned reference points into the vector, so a later CreateParam may invalidate it.
  items_.emplace_back(std::move(name), type, paramType);
  return items_.back();
}

TParam* TParams::FindParam(const std::string& name) {
  for (auto& p : items_)
    if (SameFieldName(p.Name, name)) return &p;
  return nullptr;
}

TParam& TParams::ParamByName(const std::string& name) {
  TParam* p = FindParam(name);
  if (!p) throw EDatabaseError(Format(res::kParamNotFound, {name}));
  return *p;
}

namespace {
// Letters, digits, '_' and every byte of a multi-byte UTF-8 character (Cyrillic names).
bool IsNameChar(char c) {
  // Any byte of 0x80 or more counts, so a UTF-8 name is taken whole without decoding.
  unsigned char u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         u >= 0x80;
}
}  // namespace

std::vector<std::string> TParams::ParseSQL(std::string_view sql, bool doCreate) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      // Literal text: markers inside it are not parameters. An unclosed literal runs to the end.
      size_t close = sql.find(c, i + 1);
      // For example, in "a = ':x' and b = :y", the quoted ":x" is skipped and only "y" is found.
      i = close == std::string_view::npos ? sql.size() : close + 1;
      continue;
    }
    if (c != ':') {
      ++i;
      continue;
    }
    // In "c::int", the two colons are stepped over together, so "int" is not a name.
    if (i + 1 < sql.size() && sql[i + 1] == ':') {  // "::" stands for a colon
      i += 2;
      continue;
    }
    size_t start = i + 1;
    if (start < sql.size() && (sql[start] == '"' || sql[start] == '\'')) {
      size_t close = sql.find(sql[start], start + 1);
      // An unclosed quoted name stops the scan, so no markers after it are found.
      if (close == std::string_view::npos) break;
      names.emplace_back(sql.substr(start + 1, close - start - 1));
      i = close + 1;
      continue;
    }
    size_t end = start;
    while (end < sql.size() && IsNameChar(sql[end])) ++end;
    if (end > start) names.emplace_back(sql.substr(start, end - start));
    // A colon followed by no name character, as in ": ", is skipped without recording a name.
    i = end > start ? end : start;
  }
  if (doCreate) {
    // Existing parameters and their values are discarded, not merged, when the list is rebuilt.
    items_.clear();
    for (const auto& n : names) CreateParam(ftUnknown, n, ptUnknown);
  }
  return names;
}

}  // namespace platform
