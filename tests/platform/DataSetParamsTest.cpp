/*
 * Checks that TParams reads parameter markers out of SQL text in their order, and that each
 * parameter starts untyped and null. It checks how setters and SetValue fix a parameter's type,
 * and that lookup by name ignores case. It also pins the field-type ordinals and native sizes, the
 * comma-decimal float text, and field-name comparison that ignores case across Latin and Cyrillic.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DataSet.h"
#include "platform/DataSetParams.h"
#include "resources/ReportStrings.h"

using namespace platform;

// The rows expect no markers inside single or double quotes. They expect none for "::" or a bare
// colon, nor anywhere after an unclosed quote. A double-quoted name keeps its spaces, and Cyrillic
// names count.
TEST(DataSetParams, MarkersOfSqlTexts) {
  struct Case {
    const char* sql;
    std::vector<std::string> names;
  } cases[] = {
      {"SELECT * FROM T", {}},
      {"WHERE (CAST(pLogData.TimeVal AS DATE) >= :Start) AND (CAST(pLogData.TimeVal AS DATE) <= "
       ":Finish) AND (pLogData.DoorIndex = Doors.\"Index\")",
       {"Start", "Finish"}},
      {"SELECT ':NotA' , \":NotB\" FROM T WHERE X=:a AND Y = :b_2,:c;", {"a", "b_2", "c"}},
      {"UPDATE T SET S = 'a:b' WHERE T = '10:00' AND Z = :Z", {"Z"}},
      {"X = ::Y AND :\"Quoted Name\" = 1", {"Quoted Name"}},
      {"X = : AND Y = :Имя", {"Имя"}},
      {"X = 'unclosed :p", {}},
      {"A = :p OR B = :p", {"p", "p"}},  // one parameter per marker: the wire order follows them
      {"X=:a\r\nAND Y=:b)", {"a", "b"}},
  };
  for (const auto& c : cases) {
    TParams params;
    // ParseSQL returns the names in marker order and creates one parameter for each, so a repeated
    // name yields two entries.
    EXPECT_EQ(params.ParseSQL(c.sql, true), c.names) << c.sql;
    ASSERT_EQ(params.Count(), static_cast<int>(c.names.size()));
    for (int i = 0; i < params.Count(); ++i) {
      EXPECT_EQ(params[i].DataType, ftUnknown);
      EXPECT_EQ(params[i].ParamType, ptUnknown);
      EXPECT_TRUE(params[i].IsNull());
    }
  }
}

TEST(DataSetParams, ValuesTypesAndLookup) {
  TParams params;
  params.ParseSQL(std::string(res::kReasonsSQL), true);  // ":DateTo", then ":DateFrom"
  // Lowercase "dateto" finds the parameter named DateTo, because lookup ignores case.
  TParam& to = params.ParamByName("dateto");
  to.SetAsDateTime(EncodeDate(2024, 3, 31));
  EXPECT_EQ(to.DataType, ftDateTime);
  EXPECT_DOUBLE_EQ(to.AsDateTime(), EncodeDate(2024, 3, 31));
  TParam& from = params[1];
  from.SetValue(Variant::Integer(5));  // an untyped parameter takes the value's type
  EXPECT_EQ(from.DataType, ftInteger);
  EXPECT_EQ(from.AsInteger(), 5);
  from.SetValue(Variant::String("x"));  // a typed one keeps its type
  EXPECT_EQ(from.DataType, ftInteger);
  from.Clear();
  EXPECT_TRUE(from.IsNull());
  EXPECT_EQ(from.AsString(), "");
  EXPECT_EQ(params.FindParam("nope"), nullptr);
  // Unlike FindParam, which gives nullptr, ParamByName throws EDatabaseError with a localized
  // message naming the parameter.
  try {
    params.ParamByName("nope");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Параметр 'nope' не найден");
  }
  struct Case {
    void (*set)(TParam&);
    TFieldType type;
  } cases[] = {
      {[](TParam& p) { p.SetAsString("abc"); }, ftString},
      {[](TParam& p) { p.SetAsSmallInt(-2); }, ftSmallint},
      {[](TParam& p) { p.SetAsWord(2); }, ftWord},
      {[](TParam& p) { p.SetAsBoolean(true); }, ftBoolean},
      {[](TParam& p) { p.SetAsFloat(1.5); }, ftFloat},
      {[](TParam& p) { p.SetAsCurrency(1.5); }, ftCurrency},
      {[](TParam& p) { p.SetAsDate(1); }, ftDate},
      {[](TParam& p) { p.SetAsTime(0.5); }, ftTime},
      {[](TParam& p) { p.SetAsBlob("b"); }, ftBlob},
      {[](TParam& p) { p.SetAsMemo("m"); }, ftMemo},
  };
  // Each setter must both fix its own DataType and leave the parameter non-null.
  for (const auto& c : cases) {
    TParam p;
    c.set(p);
    EXPECT_EQ(p.DataType, c.type);
    EXPECT_FALSE(p.IsNull());
  }
  TParams copy;
  // The copy keeps the count and the order of the source, so index 0 is still DateTo from the SQL.
  copy.Assign(params);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy[0].Name, "DateTo");
}

TEST(DataSetFieldTypes, WireCodesAndSizes) {
  // The ordinals are the type codes of the query payloads.
  EXPECT_EQ(ftString, 1);
  EXPECT_EQ(ftBoolean, 5);
  EXPECT_EQ(ftCurrency, 7);
  EXPECT_EQ(ftDate, 9);
  EXPECT_EQ(ftDateTime, 11);
  EXPECT_EQ(ftAutoInc, 14);
  EXPECT_EQ(ftGraphic, 17);
  EXPECT_EQ(ftLargeint, 25);
  // Boolean takes 2 bytes, Time 4 and DateTime 8, while strings report 0.
  EXPECT_EQ(NativeDataSize(ftBoolean), 2u);
  EXPECT_EQ(NativeDataSize(ftTime), 4u);
  EXPECT_EQ(NativeDataSize(ftDateTime), 8u);
  EXPECT_EQ(NativeDataSize(ftString), 0u);
}

TEST(DataSetTexts, NumbersAndNames) {
  struct FloatCase {
    double v;
    const char* text;
  } floats[] = {{1.5, "1,5"}, {100, "100"}, {-0.25, "-0,25"}, {1e20, "1E20"}, {1.5e-5, "1,5E-5"},
                {0.1 + 0.2, "0,3"}};
  // The decimal separator is a comma and trailing zeros are dropped. Large and small values use E
  // notation, and 0.1 + 0.2 must print as 0,3 rather than showing its binary error.
  for (const auto& c : floats) EXPECT_EQ(FloatToStr(c.v), c.text) << c.v;

  EXPECT_TRUE(SameFieldName("HozOrgan", "HOZORGAN"));
  EXPECT_TRUE(SameFieldName("имя", "ИМЯ"));
  EXPECT_TRUE(SameFieldName("ёж", "ЁЖ"));
  // A name that is only a prefix of the other does not match, in either order.
  EXPECT_FALSE(SameFieldName("ID", "IDX"));
  EXPECT_FALSE(SameFieldName("IDX", "ID"));
  EXPECT_FALSE(SameFieldName("Data", "DATE"));
  // Letters of both alphabets in one name: the case folds on either side of the change.
  EXPECT_TRUE(SameFieldName("Zone_зона", "ZONE_ЗОНА"));
  EXPECT_FALSE(SameFieldName("Zone_зона", "ZONE_ЗОНЫ"));
  // The extra Cyrillic letter makes the lengths differ, so the names are not equal.
  EXPECT_FALSE(SameFieldName("Zoneа", "ZONE"));
}
