/*
 * Implements typed reading and writing of one column of a TDataSet's current record, plus the
 * per-type info table. Text types go through GetFieldText/SetFieldText and blob types through a
 * blob stream. Every other type is read as native bytes with GetData into an 8-byte buffer,
 * widened by ReadNative and then converted for each accessor. Writers convert to the native bytes
 * and pass them to SetData, which first checks the data set state in CheckWritable. Date fields
 * are held natively as the time stamp day number (ftDate), milliseconds of the day (ftTime) or the
 * whole millisecond count as a double (ftDateTime). Text conversions use Formats(), and every
 * failed conversion throws EDatabaseError.
 */
#include "platform/Field.h"

#include <charconv>
#include <iterator>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/DataSet.h"
#include "platform/DateText.h"
#include "platform/TextFormat.h"
#include "resources/ClientStrings.h"

namespace platform {

namespace {

// One row per type ordinal: name, native value bytes, how values are held, numeric, parameter.
constexpr TFieldTypeInfo kUnknownType = {"Unknown", 0, TValueForm::None, false, false};
// Rows are indexed by the TFieldType ordinal, so they must stay in enum order.
constexpr TFieldTypeInfo kFieldTypes[] = {
    kUnknownType,                                           // ftUnknown
    {"String", 0, TValueForm::String, false, true},         // ftString
    {"SmallInt", 2, TValueForm::Fixed, true, true},         // ftSmallint
    {"Integer", 4, TValueForm::Fixed, true, true},          // ftInteger
    {"Word", 2, TValueForm::Fixed, true, true},             // ftWord
    {"Boolean", 2, TValueForm::Fixed, false, true},         // ftBoolean
    {"Float", 8, TValueForm::Fixed, true, true},            // ftFloat
    {"Currency", 8, TValueForm::Fixed, true, true},         // ftCurrency
    {"BCD", 0, TValueForm::None, false, false},             // ftBCD
    {"Date", 4, TValueForm::Fixed, false, true},            // ftDate
    {"Time", 4, TValueForm::Fixed, false, true},            // ftTime
    {"DateTime", 8, TValueForm::Fixed, false, true},        // ftDateTime
    {"Bytes", 0, TValueForm::None, false, false},           // ftBytes
    {"VarBytes", 0, TValueForm::None, false, false},        // ftVarBytes
    {"AutoInc", 4, TValueForm::Fixed, true, true},          // ftAutoInc
    {"Blob", 0, TValueForm::Blob, false, true},             // ftBlob
    {"Memo", 0, TValueForm::Memo, false, true},             // ftMemo
    {"Graphic", 0, TValueForm::Blob, false, true},          // ftGraphic
    {"FmtMemo", 0, TValueForm::None, false, false},         // ftFmtMemo
    {"ParadoxOle", 0, TValueForm::None, false, false},      // ftParadoxOle
    {"DBaseOle", 0, TValueForm::None, false, false},        // ftDBaseOle
    {"TypedBinary", 0, TValueForm::None, false, false},     // ftTypedBinary
    {"Cursor", 0, TValueForm::None, false, false},          // ftCursor
    {"FixedChar", 0, TValueForm::None, false, false},       // ftFixedChar
    {"WideString", 0, TValueForm::None, false, false},      // ftWideString
    {"LargeInt", 8, TValueForm::Fixed, true, false},        // ftLargeint: never a parameter
};
// The assertion checks only the row count against the enum, not the order of the rows.
static_assert(std::size(kFieldTypes) == ftLargeint + 1, "one row per field type");

}  // namespace

const TFieldTypeInfo& FieldTypeInfo(TFieldType type) {
  // Ordinals past the end of the table get the Unknown row.
  return type < std::size(kFieldTypes) ? kFieldTypes[type] : kUnknownType;
}

namespace {

// Only spaces and tabs are trimmed, not other whitespace.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}


// 0.0 (30 December 1899) becomes day 693594, and 0.5 becomes 43200000 milliseconds; all three
// forms share the millisecond rounding of DateTimeToTimeStamp.
int32_t DateToNative(TDateTime v) { return DateTimeToTimeStamp(v).Date; }
int32_t TimeToNative(TDateTime v) { return DateTimeToTimeStamp(v).Time; }
double DateTimeToNative(TDateTime v) { return TimeStampToMSecs(DateTimeToTimeStamp(v)); }

// raw holds what ReadNative got from GetData, and its width depends on the type: 4 bytes for
// ftDate and ftTime, 8 bytes for the rest.
TDateTime NativeToDateTime(TFieldType type, const unsigned char* raw) {
  switch (type) {
    case ftDate: {
      int32_t day;
      std::memcpy(&day, raw, 4);
      return TimeStampToDateTime(TTimeStamp{0, day});
    }
    case ftTime: {
      int32_t ms;
      std::memcpy(&ms, raw, 4);
      return static_cast<double>(ms) / kMSecsPerDay;
    }
    default: {
      double msecs;
      std::memcpy(&msecs, raw, 8);
      TTimeStamp ts;
      // A negative, non-finite or too large millisecond count reads as 0.
      if (!MSecsToTimeStamp(msecs, ts)) return 0;
      return TimeStampToDateTime(ts);
    }
  }
}

}  // namespace

bool TryStrToInt64(std::string_view text, int64_t& value) {
  text = TrimBlanks(text);
  // One leading '+' is stripped here, because from_chars takes only '-'.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole trimmed text must be consumed, so "12a" fails; a value outside int64 also fails
  // because ec is set.
  return ec == std::errc() && ptr == text.data() + text.size();
}

// ---------------------------------------------------------------------------------------------

TField::TField(TDataSet& dataSet, std::string fieldName, TFieldType type, size_t size,
               TFieldKind kind, bool required)
    : Alignment(IsNumericType(type) ? taRightJustify : taLeftJustify),
      dataSet_(&dataSet),
      fieldName_(std::move(fieldName)),
      name_(fieldName_),
      type_(type),
      size_(IsStringType(type) ? size : 0),
      kind_(kind),
      required_(required) {}

// Every field uses the program's default settings for text conversions.
const FormatSettings& TField::Formats() const { return DefaultFormatSettings(); }

void TField::AccessError(const char* typeName) const {
  throw EDatabaseError(Format(res::kFieldAccess, {fieldName_, typeName}));
}

void TField::ConvertError(std::string_view text, std::string_view pattern) const {
  throw EDatabaseError(Format(pattern, {text, fieldName_}));
}

// Calculated fields may be written only while the data set is in dsCalcFields, and other fields
// only in dsEdit or dsInsert.
void TField::CheckWritable() const {
  TDataSetState st = dataSet_->State();
  if (kind_ == fkCalculated) {
    if (st != dsCalcFields) throw EDatabaseError(Format(res::kFieldReadOnly, {fieldName_}));
    return;
  }
  if (st != dsEdit && st != dsInsert) throw EDatabaseError(std::string(res::kDataSetNotEditing));
}

bool TField::GetData(void* buffer) const { return dataSet_->GetFieldData(*this, buffer); }

void TField::SetData(const void* buffer) {
  CheckWritable();
  dataSet_->SetFieldData(*this, buffer);
}

bool TField::GetText(std::string_view& text) const {
  if (!IsStringType(type_)) AccessError("String");
  return dataSet_->GetFieldText(*this, text);
}

// String types count as null when GetFieldText answers false, and other types when GetFieldData,
// asked without a buffer, answers false.
bool TField::IsNull() const {
  if (IsStringType(type_)) {
    std::string_view t;
    return !dataSet_->GetFieldText(*this, t);
  }
  return !dataSet_->GetFieldData(*this, nullptr);
}

// The string is sized from the stream and then cut to the count that Read actually returned.
std::string TField::BlobAsString() const {
  auto stream = dataSet_->CreateBlobStream(const_cast<TField&>(*this), bmRead);
  std::string out(stream->Size(), '\0');
  if (!out.empty()) out.resize(stream->Read(out.data(), out.size()));
  return out;
}

// Clear calls this with empty text, so in that case the write stream is opened and nothing is
// written.
void TField::SetBlobString(std::string_view text) {
  CheckWritable();
  auto stream = dataSet_->CreateBlobStream(*this, bmWrite);
  if (!text.empty()) stream->Write(text.data(), text.size());
}

namespace {
// raw is as wide as the widest native value (8 bytes). i holds integers and booleans, and d holds
// ftFloat and ftCurrency.
struct NativeValue {
  bool present = false;
  int64_t i = 0;
  double d = 0;
  unsigned char raw[8] = {};
};

// Date types are not widened here; their bytes stay in raw for NativeToDateTime.
NativeValue ReadNative(const TField& f) {
  NativeValue v;
  v.present = f.GetData(v.raw);
  if (!v.present) return v;
  switch (f.DataType()) {
    // Smallint is sign-extended, while Word and Boolean are zero-extended.
    case ftSmallint: { int16_t x; std::memcpy(&x, v.raw, 2); v.i = x; break; }
    case ftWord:
    case ftBoolean: { uint16_t x; std::memcpy(&x, v.raw, 2); v.i = x; break; }
    case ftInteger:
    case ftAutoInc: { int32_t x; std::memcpy(&x, v.raw, 4); v.i = x; break; }
    case ftLargeint: std::memcpy(&v.i, v.raw, 8); break;
    case ftFloat:
    case ftCurrency: std::memcpy(&v.d, v.raw, 8); break;
    default: break;
  }
  return v;
}

bool IsIntegerType(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftAutoInc || t == ftLargeint;
}
bool IsDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }
}  // namespace

std::string TField::AsString() const {
  if (IsStringType(type_)) {
    std::string_view t;
    return dataSet_->GetFieldText(*this, t) ? std::string(t) : std::string();
  }
  if (IsBlobType(type_)) return BlobAsString();
  NativeValue v = ReadNative(*this);
  if (!v.present) return {};
  // Integers are written in plain decimal with no grouping; floats and dates use Formats().
  if (IsIntegerType(type_)) return std::to_string(v.i);
  switch (type_) {
    case ftBoolean: return v.i ? "True" : "False";
    case ftFloat:
    case ftCurrency: return FloatToStr(v.d, Formats());
    case ftDate: return DateToStr(NativeToDateTime(type_, v.raw), Formats());
    case ftTime: return TimeToStr(NativeToDateTime(type_, v.raw), Formats());
    case ftDateTime: return DateTimeToStr(NativeToDateTime(type_, v.raw), Formats());
    default: AccessError("String");
  }
}

int64_t TField::AsLargeInt() const {
  if (IsStringType(type_)) {
    std::string s = AsString();
    // Blank text reads as 0, while "12a" or a value outside int64 raises kFieldNotAnInteger.
    if (TrimBlanks(s).empty()) return 0;
    int64_t r;
    if (!TryStrToInt64(s, r)) ConvertError(s, res::kFieldNotAnInteger);
    return r;
  }
  NativeValue v = ReadNative(*this);
  if (IsIntegerType(type_)) return v.i;
  if (type_ == ftFloat || type_ == ftCurrency) {
    // nearbyint rounds in the current rounding mode, which by default sends halves to even: 2.5
    // gives 2 and 3.5 gives 4. The bound of ±9.2e18 lies inside int64, and a NaN fails both
    // comparisons.
    double r = std::nearbyint(v.d);
    if (!(r >= -9.2e18 && r <= 9.2e18)) ConvertError(FloatToStr(v.d, Formats()), res::kFieldNotAnInteger);
    return static_cast<int64_t>(r);
  }
  AccessError("Integer");
}

int32_t TField::AsInteger() const {
  // A value outside int32, such as 3000000000, raises kFieldNotAnInteger.
  int64_t v = AsLargeInt();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    ConvertError(std::to_string(v), res::kFieldNotAnInteger);
  return static_cast<int32_t>(v);
}

double TField::AsFloat() const {
  if (IsStringType(type_)) {
    std::string s = AsString();
    if (TrimBlanks(s).empty()) return 0;
    double r;
    if (!TryStrToFloat(s, r, Formats())) ConvertError(s, res::kFieldNotAFloat);
    return r;
  }
  NativeValue v = ReadNative(*this);
  if (!v.present) return 0;
  if (IsIntegerType(type_)) return static_cast<double>(v.i);
  if (type_ == ftFloat || type_ == ftCurrency) return v.d;
  // Date types give their TDateTime number, for example 2.5 for 1 January 1900, 12:00.
  if (IsDateType(type_)) return NativeToDateTime(type_, v.raw);
  AccessError("Float");
}

TDateTime TField::AsDateTime() const {
  if (IsStringType(type_)) {
    std::string s = AsString();
    if (TrimBlanks(s).empty()) return 0;
    TDateTime r;
    if (!TryTextToDateTime(s, r, Formats())) ConvertError(s, res::kFieldNotADateTime);
    return r;
  }
  NativeValue v = ReadNative(*this);
  if (!v.present) return 0;
  if (IsDateType(type_)) return NativeToDateTime(type_, v.raw);
  // A float or currency value is taken to be a TDateTime number as it stands.
  if (type_ == ftFloat || type_ == ftCurrency) return v.d;
  AccessError("DateTime");
}

bool TField::AsBoolean() const {
  if (IsStringType(type_)) {
    std::string s = AsString();
    // Only the first character decides: "yes" and "True" read as true, while "1" and an empty text
    // read as false.
    return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
  }
  NativeValue v = ReadNative(*this);
  if (type_ == ftBoolean || IsIntegerType(type_)) return v.i != 0;
  AccessError("Boolean");
}

std::string TField::DisplayText() const {
  std::string text;
  // When OnGetText is set, it alone supplies the text, starting from an empty string, and AsString
  // is not called.
  if (OnGetText) {
    OnGetText(*this, text);
    return text;
  }
  return AsString();
}

Variant TField::Value() const {
  if (IsNull()) return Variant();
  switch (type_) {
    case ftString:
    case ftBlob:
    case ftMemo:
    case ftGraphic: return Variant::String(AsString());
    // ftWord goes through the int32 AsInteger and is then narrowed to 16 bits.
    case ftWord: return Variant::Word(static_cast<uint16_t>(AsInteger()));
    case ftSmallint:
    case ftInteger:
    case ftAutoInc: return Variant::Integer(AsInteger());
    case ftBoolean: return Variant::Boolean(AsBoolean());
    case ftFloat:
    case ftCurrency:
    // ftLargeint is returned as a Double, taken from AsFloat.
    case ftLargeint: return Variant::Double(AsFloat());
    case ftDate:
    case ftTime:
    case ftDateTime: return Variant::DateTime(AsDateTime());
    default: AccessError("Variant");
  }
}

// --- writing

void TField::Clear() {
  // A blob is cleared by writing an empty blob string, and any other field by SetData with no
  // buffer.
  if (IsBlobType(type_)) {
    SetBlobString({});
    return;
  }
  SetData(nullptr);
}

void TField::SetAsLargeInt(int64_t value) {
  auto range = [&](int64_t lo, int64_t hi) {
    // For ftSmallint, 40000 raises kFieldValueOutOfRange with the value, the field name, -32768
    // and 32767.
    if (value < lo || value > hi)
      throw EDatabaseError(Format(res::kFieldValueOutOfRange, {std::to_string(value), fieldName_,
                                                                std::to_string(lo), std::to_string(hi)}));
  };
  switch (type_) {
    case ftSmallint: {
      range(-32768, 32767);
      int16_t x = static_cast<int16_t>(value);
      SetData(&x);
      return;
    }
    case ftWord: {
      range(0, 65535);
      uint16_t x = static_cast<uint16_t>(value);
      SetData(&x);
      return;
    }
    case ftInteger:
    case ftAutoInc: {
      range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
      int32_t x = static_cast<int32_t>(value);
      SetData(&x);
      return;
    }
    case ftLargeint: SetData(&value); return;
    case ftFloat:
    case ftCurrency: {
      double d = static_cast<double>(value);
      SetData(&d);
      return;
    }
    case ftString:
    // String and memo fields take the decimal text, which goes through SetAsString and so through
    // CheckWritable there.
    case ftMemo: SetAsString(std::to_string(value)); return;
    default: AccessError("Integer");
  }
}

void TField::SetAsInteger(int32_t value) { SetAsLargeInt(value); }

void TField::SetAsFloat(double value) {
  switch (type_) {
    case ftFloat:
    case ftCurrency: SetData(&value); return;
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc:
    case ftLargeint: {
      // The value is rounded the same way as in AsLargeInt (3.7 gives 4, 2.5 gives 2), and
      // SetAsLargeInt then applies the range of the integer type.
      double r = std::nearbyint(value);
      if (!(r >= -9.2e18 && r <= 9.2e18)) ConvertError(FloatToStr(value, Formats()), res::kFieldNotAnInteger);
      SetAsLargeInt(static_cast<int64_t>(r));
      return;
    }
    case ftDate:
    case ftTime:
    // A float written to a date field is taken to be a TDateTime number.
    case ftDateTime: SetAsDateTime(value); return;
    case ftString:
    case ftMemo: SetAsString(FloatToStr(value, Formats())); return;
    default: AccessError("Float");
  }
}

void TField::SetAsDateTime(TDateTime value) {
  switch (type_) {
    case ftDate: {
      // ftDate keeps only the rounded day number, so the time part is dropped, and a value less
      // than a millisecond before midnight stores the next day.
      int32_t x = DateToNative(value);
      SetData(&x);
      return;
    }
    case ftTime: {
      int32_t x = TimeToNative(value);
      SetData(&x);
      return;
    }
    case ftDateTime: {
      double x = DateTimeToNative(value);
      SetData(&x);
      return;
    }
    case ftFloat:
    case ftCurrency: SetData(&value); return;
    case ftString:
    case ftMemo: SetAsString(DateTimeToStr(value, Formats())); return;
    default: AccessError("DateTime");
  }
}

void TField::SetAsBoolean(bool value) {
  switch (type_) {
    case ftBoolean: {
      uint16_t x = value ? 1 : 0;
      SetData(&x);
      return;
    }
    case ftString:
    case ftMemo: SetAsString(value ? "True" : "False"); return;
    default: AccessError("Boolean");
  }
}

void TField::SetAsString(std::string_view text) {
  if (IsStringType(type_)) {
    CheckWritable();
    dataSet_->SetFieldText(*this, text);
    return;
  }
  if (IsBlobType(type_)) {
    SetBlobString(text);
    return;
  }
  // Non-text types parse the trimmed text and then write through the typed setter, so its range
  // checks apply; error messages quote the untrimmed text.
  std::string_view t = TrimBlanks(text);
  if (t.empty()) {
    SetData(nullptr);  // an empty text clears a non-text field
    return;
  }
  if (IsIntegerType(type_)) {
    int64_t v;
    if (!TryStrToInt64(t, v)) ConvertError(text, res::kFieldNotAnInteger);
    SetAsLargeInt(v);
  } else if (type_ == ftFloat || type_ == ftCurrency) {
    double v;
    if (!TryStrToFloat(t, v, Formats())) ConvertError(text, res::kFieldNotAFloat);
    SetAsFloat(v);
  } else if (type_ == ftBoolean) {
    bool v;
    if (!TryStrToBool(t, v)) ConvertError(text, res::kFieldNotABoolean);
    SetAsBoolean(v);
  } else if (IsDateType(type_)) {
    TDateTime v;
    if (!TryTextToDateTime(t, v, Formats())) ConvertError(text, res::kFieldNotADateTime);
    SetAsDateTime(v);
  } else {
    AccessError("String");
  }
}

void TField::SetValue(const Variant& value) {
  if (value.IsNull()) {
    Clear();
    return;
  }
  if (IsStringType(type_) || IsBlobType(type_)) {
    // Text and blob fields take the variant's text form, whatever its type.
    SetAsString(value.AsString());
    return;
  }
  if (value.Type() == VarType::String) {
    // A string variant written to a non-text field is parsed by SetAsString with the field's
    // rules.
    SetAsString(value.StrValue());
    return;
  }
  switch (type_) {
    case ftBoolean: SetAsBoolean(value.AsBoolean()); return;
    case ftDate:
    case ftTime:
    case ftDateTime: SetAsDateTime(value.AsDouble()); return;
    // Integer, float and currency fields take the value as a double, so integers pass through the
    // rounding and range checks of SetAsFloat, and any other type ends in AccessError there.
    default: SetAsFloat(value.AsDouble()); return;
  }
}

}  // namespace platform
