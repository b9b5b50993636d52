#pragma once
// Dataset fields: the typed view of one column of the current record. A field holds no value of
// its own; it reads and writes through its dataset in the native value forms below.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/Variant.h"

namespace platform {

// The ordinals are the type codes that the server's query payloads carry: keep them in place.
enum TFieldType : uint8_t {
  ftUnknown = 0,
  ftString = 1,
  ftSmallint = 2,
  ftInteger = 3,
  ftWord = 4,
  ftBoolean = 5,
  ftFloat = 6,
  ftCurrency = 7,
  ftBCD = 8,
  ftDate = 9,
  ftTime = 10,
  ftDateTime = 11,
  ftBytes = 12,
  ftVarBytes = 13,
  ftAutoInc = 14,
  ftBlob = 15,
  ftMemo = 16,
  ftGraphic = 17,
  ftFmtMemo = 18,
  ftParadoxOle = 19,
  ftDBaseOle = 20,
  ftTypedBinary = 21,
  ftCursor = 22,
  ftFixedChar = 23,
  ftWideString = 24,
  ftLargeint = 25,
};

enum TFieldKind : uint8_t { fkData = 0, fkCalculated = 1, fkLookup = 2 };
enum TAlignment : uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

// Native value forms, as GetData/SetData exchange them (little-endian, as stored):
//   ftSmallint int16, ftInteger/ftAutoInc int32, ftWord uint16, ftBoolean uint16 (1/0),
//   ftFloat/ftCurrency double, ftDate int32 day number of the time stamp, ftTime int32
//   milliseconds since midnight, ftDateTime double milliseconds of the time stamp, ftLargeint
//   int64. Text goes through GetText/SetText (UTF-8); blobs through the dataset's blob streams.
//
// Every type's facts stand in one table (FieldTypeInfo); the helpers below read it.

// How values of a type are held: a fixed-size native value, a text (ftString), or a blob
// reached through blob streams, whose content is text (ftMemo) or bytes (ftBlob, ftGraphic).
// None: the in-memory table and the wire do not carry the type.
enum class TValueForm : uint8_t { None, Fixed, String, Memo, Blob };

struct TFieldTypeInfo {
  const char* Name;    // as the messages name the type: "Integer", "DateTime" ...
  uint8_t NativeSize;  // bytes of the native value form; 0 for texts, blobs and None
  TValueForm Form;
  bool Numeric;        // a number: right-aligned, compared as numbers
  bool Param;          // a query parameter may carry it (every carried type but ftLargeint)
};
const TFieldTypeInfo& FieldTypeInfo(TFieldType type);

inline size_t NativeDataSize(TFieldType type) { return FieldTypeInfo(type).NativeSize; }
inline bool IsStringType(TFieldType type) { return FieldTypeInfo(type).Form == TValueForm::String; }
// ftBlob, ftMemo, ftGraphic.
inline bool IsBlobType(TFieldType type) {
  const TValueForm form = FieldTypeInfo(type).Form;
  return form == TValueForm::Memo || form == TValueForm::Blob;
}
// Text in code page 1251 on the wire and UTF-8 inside: ftString and ftMemo.
inline bool IsTextType(TFieldType type) {
  const TValueForm form = FieldTypeInfo(type).Form;
  return form == TValueForm::String || form == TValueForm::Memo;
}
inline bool IsNumericType(TFieldType type) { return FieldTypeInfo(type).Numeric; }
inline const char* FieldTypeName(TFieldType type) { return FieldTypeInfo(type).Name; }

// Errors of the dataset layer (closed dataset, field not found, conversions ...).
class EDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TDataSet;

class TField {
 public:
  // Fields are made by their dataset (TDataSet::AddField, or from the field definitions on open).
  TField(TDataSet& dataSet, std::string fieldName, TFieldType type, size_t size, TFieldKind kind,
         bool required);
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  TDataSet& DataSet() const { return *dataSet_; }
  const std::string& FieldName() const { return fieldName_; }
  // Component name, used in the messages of field checks; defaults to the field name.
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TFieldType DataType() const { return type_; }
  size_t Size() const { return size_; }  // characters for text; 0 = unbounded
  bool Required() const { return required_; }
  TFieldKind FieldKind() const { return kind_; }
  bool Calculated() const { return kind_ == fkCalculated; }
  int Index() const { return index_; }  // position in the dataset's field list

  bool Visible = true;
  TAlignment Alignment;
  const std::string& DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(std::string label) { displayLabel_ = std::move(label); }

  // Reading. A null value reads as "", 0, 0.0, 0 (30.12.1899) and false.
  bool IsNull() const;
  std::string AsString() const;
  int32_t AsInteger() const;
  int64_t AsLargeInt() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;
  Variant Value() const;  // Null for a null value

  // The text a grid shows for the value: what OnGetText makes of it when set, else AsString.
  std::string DisplayText() const;
  std::function<void(const TField& sender, std::string& text)> OnGetText;

  // Writing; the dataset must be in edit or insert mode (or computing calculated fields).
  void SetAsString(std::string_view text);
  void SetAsInteger(int32_t value);
  void SetAsLargeInt(int64_t value);
  void SetAsFloat(double value);
  void SetAsDateTime(TDateTime value);
  void SetAsBoolean(bool value);
  void SetValue(const Variant& value);  // Null clears
  void Clear();

  // Native forms (see above). GetData with nullptr only asks whether a value is present.
  bool GetData(void* buffer) const;
  void SetData(const void* buffer);  // nullptr = null
  bool GetText(std::string_view& text) const;  // text fields; false = null

  // The formats the As-conversions use (the program-wide settings unless replaced).
  const FormatSettings& Formats() const;

 private:
  friend class TDataSet;
  [[noreturn]] void AccessError(const char* typeName) const;
  [[noreturn]] void ConvertError(std::string_view text, std::string_view pattern) const;
  void CheckWritable() const;
  std::string BlobAsString() const;
  void SetBlobString(std::string_view text);

  TDataSet* dataSet_;
  std::string fieldName_;
  std::string name_;
  std::string displayLabel_;
  TFieldType type_;
  size_t size_;
  TFieldKind kind_;
  bool required_;
  int index_ = -1;
};

// A whole number written in decimal, blanks around it allowed; false for any other text and for
// values beyond 64 bits. (Fractional numbers: TryStrToFloat in Variant.h.)
bool TryStrToInt64(std::string_view text, int64_t& value);

}  // namespace platform
