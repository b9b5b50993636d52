/*
 * Checks Variant comparison, conversion and three-valued logic. VariantRelation is driven by a
 * table of operand pairs and expected relations, which are compared by name so a failure prints
 * readably. Conversions are checked against their texts under Russian settings. VariantAnd,
 * VariantOr and VariantNot run on both operand orders to show how Null passes through them.
 */
#include <gtest/gtest.h>

#include "platform/Variant.h"

using namespace platform;

namespace {

// A default-constructed Variant, used throughout as Null.
const Variant kNull;

// Gives EXPECT_STREQ readable names to compare. The return after the switch covers a value outside
// the four enumerators, which would otherwise reach the end of the function with no result.
const char* RelationName(VarRelation r) {
  switch (r) {
    case VarRelation::Less: return "Less";
    case VarRelation::Equal: return "Equal";
    case VarRelation::Greater: return "Greater";
    case VarRelation::NotEqual: return "NotEqual";
  }
  return "?";
}

}  // namespace

TEST(Variant, RelationsAcrossTypes) {
  // The row comparing the text "45352" with this date, and the DateTime(45352) on the raising
  // test, rely on this day counting as 45352.
  const TDateTime day = EncodeDate(2024, 3, 1);
  struct Case {
    Variant a, b;
    VarRelation expected;
  } cases[] = {
      {Variant::Word(12), Variant::Double(12), VarRelation::Equal},
      {Variant::Integer(70000), Variant::Word(12), VarRelation::Greater},
      {Variant::Integer(-1), Variant::Word(0), VarRelation::Less},
      {Variant::DateTime(day), Variant::Double(day), VarRelation::Equal},
      {Variant::DateTime(day + 0.5), Variant::DateTime(day), VarRelation::Greater},
      {Variant::String("abc"), Variant::String("abd"), VarRelation::Less},
      {Variant::String("abc"), Variant::String("ABC"), VarRelation::Greater},  // case counts
      {Variant::String("Яблоко"), Variant::String("Яблоко"), VarRelation::Equal},
      // A text against a number converts under the Russian settings.
      {Variant::String("12"), Variant::Integer(12), VarRelation::Equal},
      {Variant::Integer(12), Variant::String(" 12 "), VarRelation::Equal},
      {Variant::String("1,5"), Variant::Double(1.5), VarRelation::Equal},
      {Variant::String("2"), Variant::Word(10), VarRelation::Less},  // numerically, not as text
      // A text against a date-time reads as a date-time first, else as a day count.
      {Variant::String("01.03.2024"), Variant::DateTime(day), VarRelation::Equal},
      {Variant::DateTime(day), Variant::String("01.03.2024 12:00"), VarRelation::Less},
      {Variant::String("29.02.2024"), Variant::DateTime(day), VarRelation::Less},
      {Variant::String("45352"), Variant::DateTime(day), VarRelation::Equal},
      {Variant::Boolean(true), Variant::Word(1), VarRelation::Equal},
      {Variant::Boolean(true), Variant::Integer(-1), VarRelation::Equal},
      {Variant::Boolean(false), Variant::String("FALSE"), VarRelation::Equal},
      {Variant::Boolean(false), Variant::Boolean(true), VarRelation::Less},
      // Null equals only Null and is neither below nor above a value.
      {kNull, kNull, VarRelation::Equal},
      {kNull, Variant::Word(0), VarRelation::NotEqual},
      {Variant::String(""), kNull, VarRelation::NotEqual},
      {kNull, Variant::Boolean(false), VarRelation::NotEqual},
  };
  // The failure message names both operand types, since most rows differ mainly by their pair of
  // types.
  for (const auto& c : cases) {
    EXPECT_STREQ(RelationName(VariantRelation(c.a, c.b)), RelationName(c.expected))
        << VarTypeName(c.a.Type()) << " vs " << VarTypeName(c.b.Type());
  }
}

TEST(Variant, ValuesThatDoNotCompareRaise) {
  // "1.5" is no number under Russian settings (the decimal separator is a comma).
  EXPECT_THROW(VariantRelation(Variant::String("1.5"), Variant::Double(1.5)), EVariantError);
  // A text that is not a number raises whichever side of the comparison it is on.
  EXPECT_THROW(VariantRelation(Variant::Integer(3), Variant::String("abc")), EVariantError);
  // An empty string is not read as zero.
  EXPECT_THROW(VariantRelation(Variant::String(""), Variant::Integer(0)), EVariantError);
  EXPECT_THROW(VariantRelation(Variant::Boolean(true), Variant::String("yes")), EVariantError);
  // An impossible date such as 31 February neither reads as a date nor falls back to a day count.
  EXPECT_THROW(VariantRelation(Variant::String("31.02.2024"), Variant::DateTime(45352)), EVariantError);
  // EXPECT_THROW cannot check the message, so this try/catch checks that the text names the source
  // type and the target type.
  try {
    VariantRelation(Variant::String("abc"), Variant::Integer(3));
    FAIL() << "no exception";
  } catch (const EVariantError& e) {
    EXPECT_STREQ(e.what(), "Невозможно преобразовать вариант типа (String) в тип (Integer)");
  }
}

TEST(Variant, Conversions) {
  EXPECT_TRUE(Variant::Word(3).AsBoolean());
  EXPECT_FALSE(Variant::Double(0).AsBoolean());
  EXPECT_TRUE(Variant::String(" true ").AsBoolean());
  EXPECT_FALSE(Variant::String("False").AsBoolean());
  // Only the texts true and false convert to Boolean, trimmed and in any case; a numeric text does
  // not.
  EXPECT_THROW(Variant::String("1").AsBoolean(), EVariantError);
  EXPECT_THROW(kNull.AsBoolean(), EVariantError);

  // The comma is the decimal separator, and exponent notation is accepted.
  EXPECT_EQ(Variant::String("-2,5E3").AsDouble(), -2500.0);
  EXPECT_EQ(Variant::Boolean(true).AsDouble(), 1.0);
  EXPECT_THROW(Variant::String("x").AsDouble(), EVariantError);
  EXPECT_THROW(kNull.AsDouble(), EVariantError);

  // Doubles print with a comma, use E form without a plus sign for very large or very small
  // magnitudes, and round to fifteen significant digits. In a date-time the hour has no leading
  // zero.
  struct Case {
    Variant v;
    const char* text;
  } cases[] = {
      {Variant::Double(1.5), "1,5"},
      {Variant::Double(-0.25), "-0,25"},
      {Variant::Double(1e20), "1E20"},
      {Variant::Double(1e-5), "1E-5"},
      {Variant::Double(1e-100), "1E-100"},
      {Variant::Double(2147483648.0), "2147483648"},
      {Variant::Double(0.1 + 0.2), "0,3"},  // fifteen significant digits
      {Variant::Integer(-5), "-5"},
      {Variant::Word(65535), "65535"},
      {Variant::Boolean(true), "True"},
      {Variant::DateTime(EncodeDateTime(2024, 3, 1, 9, 5, 7, 0)), "01.03.2024 9:05:07"},
      {Variant::String("текст"), "текст"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.v.AsString(), c.text);
  EXPECT_THROW(kNull.AsString(), EVariantError);
}

TEST(Variant, LogicFollowsThreeValuedRules) {
  const Variant t = Variant::Boolean(true);
  const Variant f = Variant::Boolean(false);
  // Renders a result as Null, T or F so three-valued results can be compared as strings.
  auto show = [](const Variant& v) {
    return v.IsNull() ? std::string("Null") : std::string(v.BoolValue() ? "T" : "F");
  };
  struct Case {
    Variant a, b;
    const char* andResult;
    const char* orResult;
  } cases[] = {
      {t, t, "T", "T"},       {t, f, "F", "T"},       {f, f, "F", "F"},
      {t, kNull, "Null", "T"}, {f, kNull, "F", "Null"}, {kNull, kNull, "Null", "Null"},
      {Variant::Word(2), Variant::String("TRUE"), "T", "T"},
  };
  // Each row is run in both operand orders, so the table also checks that AND and OR are
  // symmetric.
  for (const auto& c : cases) {
    EXPECT_EQ(show(VariantAnd(c.a, c.b)), c.andResult) << show(c.a) << " AND " << show(c.b);
    EXPECT_EQ(show(VariantAnd(c.b, c.a)), c.andResult) << show(c.b) << " AND " << show(c.a);
    EXPECT_EQ(show(VariantOr(c.a, c.b)), c.orResult) << show(c.a) << " OR " << show(c.b);
    EXPECT_EQ(show(VariantOr(c.b, c.a)), c.orResult) << show(c.b) << " OR " << show(c.a);
  }
  EXPECT_EQ(show(VariantNot(t)), "F");
  // Integer zero converts to false before it is negated.
  EXPECT_EQ(show(VariantNot(Variant::Integer(0))), "T");
  EXPECT_TRUE(VariantNot(kNull).IsNull());
  // A bad operand is reported even when the other side alone would decide.
  EXPECT_THROW(VariantAnd(f, Variant::String("abc")), EVariantError);
  // true OR anything would be true, yet the text that does not convert still raises.
  EXPECT_THROW(VariantOr(t, Variant::String("abc")), EVariantError);
  EXPECT_THROW(VariantNot(Variant::String("abc")), EVariantError);
}
