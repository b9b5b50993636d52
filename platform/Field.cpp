#include "platform/Field.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/DataSet.h"

namespace platform {

size_t NativeDataSize(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint:
      return 8;
    default:
      return 0;
  }
}

bool IsStringType(TFieldType type) { return type == ftString; }
bool IsBlobType(TFieldType type) { return type == ftBlob || type == ftMemo || type == ftGraphic; }
bool IsNumericType(TFieldType type) {
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc:
    case ftLargeint:
      return true;
    default:
      return false;
  }
}

const char* FieldTypeName(TFieldType type) {
  switch (type) {
    case ftString: return "String";
    case ftSmallint: return "SmallInt";
    case ftInteger: return "Integer";
    case ftWord: return "Word";
    case ftBoolean: return "Boolean";
    case ftFloat: return "Float";
    case ftCurrency: return "Currency";
    case ftDate: return "Date";
    case ftTime: return "Time";
    case ftDateTime: return "DateTime";
    case ftAutoInc: return "AutoInc";
    case ftBlob: return "Blob";
    case ftMemo: return "Memo";
    case ftGraphic: return "Graphic";
    case ftLargeint: return "LargeInt";
    default: return "Unknown";
  }
}

namespace {

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

int32_t DateToNative(TDateTime v) { return DateTimeToTimeStamp(v).Date; }
int32_t TimeToNative(TDateTime v) { return DateTimeToTimeStamp(v).Time; }
double DateTimeToNative(TDateTime v) { return TimeStampToMSecs(DateTimeToTimeStamp(v)); }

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
      if (!MSecsToTimeStamp(msecs, ts)) return 0;
      return TimeStampToDateTime(ts);
    }
  }
}

// Parses up to three numbers separated by sep; returns how many were read, -1 on bad syntax.
int SplitNumbers(std::string_view s, char sep, int out[4], int maxParts, bool allowFraction,
                 int& fraction) {
  int n = 0;
  fraction = 0;
  size_t i = 0;
  while (i <= s.size()) {
    if (n == maxParts) return -1;
    size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == start || i - start > 9) return -1;
    std::from_chars(s.data() + start, s.data() + i, out[n]);
    ++n;
    if (i == s.size()) return n;
    if (allowFraction && s[i] == '.' && n == 3) {
      size_t fs = ++i;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
      if (i != s.size() || i == fs) return -1;
      std::string_view frac = s.substr(fs, std::min<size_t>(3, i - fs));
      int v = 0;
      std::from_chars(frac.data(), frac.data() + frac.size(), v);
      for (size_t k = frac.size(); k < 3; ++k) v *= 10;
      fraction = v;
      return n;
    }
    if (s[i] != sep) return -1;
    ++i;
  }
  return n;
}

bool TryParseDate(std::string_view s, TDateTime& value, const FormatSettings& fs) {
  int parts[4];
  int unused;
  int n = SplitNumbers(s, fs.DateSeparator, parts, 3, false, unused);
  if (n < 2) return false;
  // The order of day, month and year follows the short date format.
  std::string order;
  for (char c : fs.ShortDateFormat) {
    char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if ((u == 'D' || u == 'M' || u == 'Y') && order.find(u) == std::string::npos) order += u;
  }
  if (order.size() != 3) order = "DMY";
  int day = 0, month = 0, year = CurrentYear();
  bool yearGiven = false;
  int k = 0;
  for (char c : order) {
    if (c == 'Y' && n == 2) continue;  // no year written: the current one
    int v = parts[k++];
    if (c == 'D') day = v;
    if (c == 'M') month = v;
    if (c == 'Y') {
      year = v;
      yearGiven = true;
    }
  }
  if (yearGiven && year < 100) {
    int cy = CurrentYear();
    int threshold = cy - fs.TwoDigitYearCenturyWindow;
    year += (threshold / 100) * 100;
    if (fs.TwoDigitYearCenturyWindow > 0 && year < threshold) year += 100;
  }
  return TryEncodeDate(year, month, day, value);
}

bool TryParseTime(std::string_view s, TDateTime& value, const FormatSettings& fs) {
  int parts[4] = {0, 0, 0, 0};
  int msec = 0;
  int n = SplitNumbers(s, fs.TimeSeparator, parts, 3, true, msec);
  if (n < 2) return false;
  return TryEncodeTime(parts[0], parts[1], n > 2 ? parts[2] : 0, msec, value);
}

}  // namespace

bool TryStrToInt64(std::string_view text, int64_t& value) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

std::string FloatToStr(double value, const FormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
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

bool TryStrToDateTime(std::string_view text, TDateTime& value, const FormatSettings& fs) {
  text = TrimBlanks(text);
  if (text.empty()) return false;
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) {
    if (text.find(fs.TimeSeparator) != std::string_view::npos &&
        text.find(fs.DateSeparator) == std::string_view::npos)
      return TryParseTime(text, value, fs);
    return TryParseDate(text, value, fs);
  }
  TDateTime date, time;
  if (!TryParseDate(text.substr(0, blank), date, fs)) return false;
  if (!TryParseTime(TrimBlanks(text.substr(blank + 1)), time, fs)) return false;
  value = ComposeDateTime(date, time);
  return true;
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

const FormatSettings& TField::Formats() const { return DefaultFormatSettings(); }

void TField::AccessError(const char* typeName) const {
  throw EDatabaseError("Cannot access field '" + fieldName_ + "' as type " + typeName);
}

void TField::ConvertError(std::string_view text, const char* what) const {
  throw EDatabaseError("'" + std::string(text) + "' is not a valid " + what + " value for field '" +
                       fieldName_ + "'");
}

void TField::CheckWritable() const {
  TDataSetState st = dataSet_->State();
  if (kind_ == fkCalculated) {
    if (st != dsCalcFields) throw EDatabaseError("Field '" + fieldName_ + "' cannot be modified");
    return;
  }
  if (st != dsEdit && st != dsInsert) throw EDatabaseError("Dataset not in edit or insert mode");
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

bool TField::IsNull() const {
  if (IsStringType(type_)) {
    std::string_view t;
    return !dataSet_->GetFieldText(*this, t);
  }
  return !dataSet_->GetFieldData(*this, nullptr);
}

std::string TField::BlobAsString() const {
  auto stream = dataSet_->CreateBlobStream(const_cast<TField&>(*this), bmRead);
  std::string out(stream->Size(), '\0');
  if (!out.empty()) out.resize(stream->Read(out.data(), out.size()));
  return out;
}

void TField::SetBlobString(std::string_view text) {
  CheckWritable();
  auto stream = dataSet_->CreateBlobStream(*this, bmWrite);
  if (!text.empty()) stream->Write(text.data(), text.size());
}

namespace {
struct NativeValue {
  bool present = false;
  int64_t i = 0;
  double d = 0;
  unsigned char raw[8] = {};
};

NativeValue ReadNative(const TField& f) {
  NativeValue v;
  v.present = f.GetData(v.raw);
  if (!v.present) return v;
  switch (f.DataType()) {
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
    if (TrimBlanks(s).empty()) return 0;
    int64_t r;
    if (!TryStrToInt64(s, r)) ConvertError(s, "integer");
    return r;
  }
  NativeValue v = ReadNative(*this);
  if (IsIntegerType(type_)) return v.i;
  if (type_ == ftFloat || type_ == ftCurrency) {
    double r = std::nearbyint(v.d);
    if (!(r >= -9.2e18 && r <= 9.2e18)) ConvertError(FloatToStr(v.d, Formats()), "integer");
    return static_cast<int64_t>(r);
  }
  AccessError("Integer");
}

int32_t TField::AsInteger() const {
  int64_t v = AsLargeInt();
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
    ConvertError(std::to_string(v), "integer");
  return static_cast<int32_t>(v);
}

double TField::AsFloat() const {
  if (IsStringType(type_)) {
    std::string s = AsString();
    if (TrimBlanks(s).empty()) return 0;
    double r;
    if (!TryStrToFloat(s, r, Formats())) ConvertError(s, "floating point");
    return r;
  }
  NativeValue v = ReadNative(*this);
  if (!v.present) return 0;
  if (IsIntegerType(type_)) return static_cast<double>(v.i);
  if (type_ == ftFloat || type_ == ftCurrency) return v.d;
  if (IsDateType(type_)) return NativeToDateTime(type_, v.raw);
  AccessError("Float");
}

TDateTime TField::AsDateTime() const {
  if (IsStringType(type_)) {
    std::string s = AsString();
    if (TrimBlanks(s).empty()) return 0;
    TDateTime r;
    if (!TryStrToDateTime(s, r, Formats())) ConvertError(s, "date and time");
    return r;
  }
  NativeValue v = ReadNative(*this);
  if (!v.present) return 0;
  if (IsDateType(type_)) return NativeToDateTime(type_, v.raw);
  if (type_ == ftFloat || type_ == ftCurrency) return v.d;
  AccessError("DateTime");
}

bool TField::AsBoolean() const {
  if (IsStringType(type_)) {
    std::string s = AsString();
    return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
  }
  NativeValue v = ReadNative(*this);
  if (type_ == ftBoolean || IsIntegerType(type_)) return v.i != 0;
  AccessError("Boolean");
}

Variant TField::Value() const {
  if (IsNull()) return Variant();
  switch (type_) {
    case ftString:
    case ftBlob:
    case ftMemo:
    case ftGraphic: return Variant::String(AsString());
    case ftWord: return Variant::Word(static_cast<uint16_t>(AsInteger()));
    case ftSmallint:
    case ftInteger:
    case ftAutoInc: return Variant::Integer(AsInteger());
    case ftBoolean: return Variant::Boolean(AsBoolean());
    case ftFloat:
    case ftCurrency:
    case ftLargeint: return Variant::Double(AsFloat());
    case ftDate:
    case ftTime:
    case ftDateTime: return Variant::DateTime(AsDateTime());
    default: AccessError("Variant");
  }
}

// --- writing

void TField::Clear() {
  if (IsBlobType(type_)) {
    SetBlobString({});
    return;
  }
  SetData(nullptr);
}

void TField::SetAsLargeInt(int64_t value) {
  auto range = [&](int64_t lo, int64_t hi) {
    if (value < lo || value > hi)
      throw EDatabaseError(std::to_string(value) + " is not a valid value for field '" + fieldName_ +
                           "'. The allowed range is " + std::to_string(lo) + " to " +
                           std::to_string(hi));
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
      double r = std::nearbyint(value);
      if (!(r >= -9.2e18 && r <= 9.2e18)) ConvertError(FloatToStr(value, Formats()), "integer");
      SetAsLargeInt(static_cast<int64_t>(r));
      return;
    }
    case ftDate:
    case ftTime:
    case ftDateTime: SetAsDateTime(value); return;
    case ftString:
    case ftMemo: SetAsString(FloatToStr(value, Formats())); return;
    default: AccessError("Float");
  }
}

void TField::SetAsDateTime(TDateTime value) {
  switch (type_) {
    case ftDate: {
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
  std::string_view t = TrimBlanks(text);
  if (t.empty()) {
    SetData(nullptr);  // an empty text clears a non-text field
    return;
  }
  if (IsIntegerType(type_)) {
    int64_t v;
    if (!TryStrToInt64(t, v)) ConvertError(text, "integer");
    SetAsLargeInt(v);
  } else if (type_ == ftFloat || type_ == ftCurrency) {
    double v;
    if (!TryStrToFloat(t, v, Formats())) ConvertError(text, "floating point");
    SetAsFloat(v);
  } else if (type_ == ftBoolean) {
    if (EqualsNoCase(t, "True")) SetAsBoolean(true);
    else if (EqualsNoCase(t, "False")) SetAsBoolean(false);
    else ConvertError(text, "boolean");
  } else if (IsDateType(type_)) {
    TDateTime v;
    if (!TryStrToDateTime(t, v, Formats())) ConvertError(text, "date and time");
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
    SetAsString(value.AsString());
    return;
  }
  if (value.Type() == VarType::String) {
    SetAsString(value.StrValue());
    return;
  }
  switch (type_) {
    case ftBoolean: SetAsBoolean(value.AsBoolean()); return;
    case ftDate:
    case ftTime:
    case ftDateTime: SetAsDateTime(value.AsDouble()); return;
    default: SetAsFloat(value.AsDouble()); return;
  }
}

}  // namespace platform
