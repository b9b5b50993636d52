#include <gtest/gtest.h>

#include <strings.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/UQFilterParser.h"
#include "tests/client/FilterTreeText.h"
#include "platform/FormatSettings.h"
#include "tests/common/ScopedClock.h"

using namespace client;
using platform::EncodeDate;
using platform::Variant;

namespace {

// A dataset of one current row: named fields with values, counting what the parser asks.
class FakeDataSet : public IFilterDataSet {
 public:
  struct Field {
    std::string name;
    bool text;
    Variant value;
  };

  bool FilterDataSetActive() const override { return active; }
  void FilterDataSetRefresh() override {
    ++refreshes;
    if (failRefresh) throw std::runtime_error("refresh failed");
  }
  uint64_t FilterFieldsGeneration() const override { return generation; }
  int FilterFieldIndex(const std::string& name) const override {
    ++lookups;
    for (size_t i = 0; i < fields.size(); ++i) {
      if (strcasecmp(fields[i].name.c_str(), name.c_str()) == 0) return static_cast<int>(i);
    }
    throw std::runtime_error("Поле '" + name + "' не найдено");
  }
  bool FilterFieldIsText(int index) const override { return fields.at(index).text; }
  Variant FilterFieldValue(int index) const override { return fields.at(index).value; }

  void Set(const std::string& name, Variant value) {
    for (auto& f : fields)
      if (f.name == name) f.value = std::move(value);
  }

  std::vector<Field> fields;
  bool active = false;
  bool failRefresh = false;
  int refreshes = 0;
  uint64_t generation = 1;
  mutable int lookups = 0;
};

// The tree of a filter text, or the message of the error it raises.
std::string Parse(const std::string& text) {
  FakeDataSet ds;
  TQFilterParser parser(&ds);
  try {
    parser.SetFilter(text);
  } catch (const EFilterError& e) {
    return e.what();
  }
  // The tree the filter keeps is the one Parser makes of the same text.
  return parser.HasTree() ? clienttest::FilterTreeText(parser.Parser(text, 0).get()) : std::string();
}

// The filter's value on the dataset's current row: "T", "F", "Null", or "untouched".
std::string Eval(TQFilterParser& parser) {
  Variant v = Variant::String("untouched");
  parser.Evalute(v);
  if (v.IsNull()) return "Null";
  if (v.Type() == platform::VarType::Boolean) return v.BoolValue() ? "T" : "F";
  return v.AsString();
}

const std::string kTwoBinary = "TFilterParser.Parser.BuildThree: Две бинарные операции подряд (позиция ";
const std::string kOnlyBinary =
    "TFilterParser.Parser.BuildThree: Здесь допустима только бинарная операция (позиция ";
const std::string kOnlyUnary =
    "TFilterParser.Parser.BuildThree: Здесь допустима только унарная операция (позиция ";
const std::string kNoSecond = "TFilterParser.Parser: Нет второго операнда (позиция ";
const std::string kNoQuote = "TFilterParser.Parser: Не найдена закрывающая кавычка (позиция ";
const std::string kNoParen = "TFilterParser.Parser: Не найдена закрывающая скобка (позиция ";
const std::string kEmptyGroup = "TFilterParser.Parser: Нет выражения в скобках (позиция ";
const std::string kTooComplex = "TFilterParser.Parser: Слишком сложное выражение (позиция ";

std::string At(const std::string& message, int position) {
  return message + std::to_string(position) + " )";
}

}  // namespace

TEST(FilterParser, TextsToTrees) {
  testcommon::ScopedClock clock(EncodeDate(2026, 6, 15));
  struct Case {
    const char* text;
    std::string tree;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      // Constants: integral numbers in 0..65535 are Words, other 32-bit ones Integers (but not
      // -2147483648), anything else a Double.
      {"HOZORGAN = 12", "(HOZORGAN = Word:12)"},
      {"HOZORGAN = 70000", "(HOZORGAN = Integer:70000)"},
      {"X = -1", "(X = Integer:-1)"},
      {"X = -2147483647", "(X = Integer:-2147483647)"},
      {"X = 2147483648", "(X = Double:2147483648)"},
      {"X = -2147483648", "(X = Double:-2147483648)"},
      {"X = 1,5", "(X = Double:1.5)"},
      {"D = 12.5", "(D = DateTime:2026-05-12 00:00:00.000)"},
      {"D = 25.12.2004", "(D = DateTime:2004-12-25 00:00:00.000)"},
      {"T >= 12:30", "(T >= DateTime:1899-12-30 12:30:00.000)"},
      {"F = true", "(F = Boolean:True)"},
      {"F = yes", "(F = yes)"},
      {"X = NULL", "(X = NULL)"},
      {"name = 'x y'", "(name = 'x y')"},
      {"EmployeeID = \"15\"", "(EmployeeID = '15')"},
      {"A = ''", "(A = '')"},
      {"A=1", "(A = Word:1)"},
      {"A\t=\r\n1", "(A = Word:1)"},  // a tab or a line break is a blank
      {"a<>b", "(a <> b)"},
      {"a<=1", "(a <= Word:1)"},
      {"a>=1", "(a >= Word:1)"},
      {"a<1", "(a < Word:1)"},
      {"a>1", "(a > Word:1)"},
      // Priorities: comparisons over NOT over AND over OR; equal ones associate to the left.
      {"a = 1 or b = 2 and c = 3", "((a = Word:1) OR ((b = Word:2) AND (c = Word:3)))"},
      {"a = 1 and b = 2 or c = 3", "(((a = Word:1) AND (b = Word:2)) OR (c = Word:3))"},
      {"a AND b AND c", "((a AND b) AND c)"},
      {"a OR b OR c", "((a OR b) OR c)"},
      {"a = b = c", "((a = b) = c)"},
      {"NOT a = b", "(NOT (a = b))"},
      {"x AND NOT a = b", "(x AND (NOT (a = b)))"},
      {"NOT a = b AND c", "((NOT (a = b)) AND c)"},
      {"NOT NOT a", "(NOT (NOT a))"},
      {"a = NOT b", "(a = (NOT b))"},
      {"(a OR b) AND c", "([(a OR b)] AND c)"},
      {"DATA = 01.03.2024 AND HOZORGAN = 7",
       "((DATA = DateTime:2024-03-01 00:00:00.000) AND (HOZORGAN = Word:7))"},
      // Double quotes protect parentheses while the group's end is sought; single ones do not.
      {"B = (C = \"(\")", "(B = [(C = '(')])"},
      {"B = ((C))", "(B = [[C]])"},
      // A text ending with an operator gives no tree and no error.
      {"A =", ""},
      {"A = 1 AND", ""},
      {"NOT", ""},
      // Syntax errors with the position of the offending token.
      {"A >", At(kNoSecond, 2)},
      {"A = 1 AND B <", At(kNoSecond, 12)},
      {"A\t>", At(kNoSecond, 2)},
      {"= 5", At(kOnlyUnary, 0)},
      {"AND a", At(kOnlyUnary, 0)},
      {"A B", At(kOnlyBinary, 2)},
      {"A = 1 (B)", At(kOnlyBinary, 6)},
      {"A = = 1", At(kTwoBinary, 4)},
      {"A AND OR B", At(kTwoBinary, 6)},
      {"NOT = 1", At(kTwoBinary, 4)},
      {"name = 'O''Brien'", At(kOnlyBinary, 10)},
      {"(A = 1", At(kNoParen, 0)},
      {"A = 'x", At(kNoQuote, 4)},
      {"B = (C = 'x)", At(kNoQuote, 9)},
      {"B = (C = D) AND (E = 'x)", At(kNoQuote, 21)},
      {"Имя = 'x", At(kNoQuote, 6)},  // positions count characters, not bytes
      {"(Имя = 1) B", At(kOnlyBinary, 10)},
      // An empty group stops nothing silently: it is an error at its "(".
      {"B = ()", At(kEmptyGroup, 4)},
      {"B = (C = )", At(kEmptyGroup, 4)},
      {"B = (  ) AND C = 1", At(kEmptyGroup, 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text), c.tree) << '"' << c.text << '"';
}

TEST(FilterParser, HostileTextsFailCleanly) {
  // Deep nesting and long operator chains are refused with an error instead of exhausting the
  // stack while parsing, evaluating or freeing.
  const std::string nested = std::string(300, '(') + "a" + std::string(300, ')');
  EXPECT_EQ(Parse(nested), At(kTooComplex, 256));
  std::string nots;
  for (int i = 0; i < 20000; ++i) nots += "NOT ";
  EXPECT_EQ(Parse(nots + "a"), At(kTooComplex, 0));
  EXPECT_EQ(Parse(nots), "");  // still waiting for the operand: no tree
  // A long but sane chain is accepted and evaluates.
  FakeDataSet ds;
  ds.fields = {{"A", false, Variant::Integer(5)}};
  TQFilterParser parser(&ds);
  std::string chain = "A = 0";
  for (int i = 1; i < 2000; ++i) chain += " OR A = " + std::to_string(i);
  parser.SetFilter(chain);
  EXPECT_EQ(Eval(parser), "T");
  EXPECT_EQ(Eval(parser), "T");
  EXPECT_EQ(ds.lookups, 2000);  // each field node resolves once
}

class FilterEval : public ::testing::Test {
 protected:
  FilterEval() {
    ds_.fields = {
        {"ID", false, Variant::Integer(3)},
        {"HOZORGAN", false, Variant::Integer(12)},
        {"DATA", false, Variant::DateTime(EncodeDate(2024, 3, 1))},
        {"EmployeeID", false, Variant::Integer(1507)},
        {"X", true, Variant::String("")},
        {"NAME", true, Variant::String("Иванов")},
        {"N", false, Variant()},
        {"FLAG", false, Variant::Boolean(true)},
    };
  }
  std::string Run(const std::string& filter) {
    parser_.SetFilter(filter);
    return Eval(parser_);
  }
  std::string Filter(const char* format, int value) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
  }

  FakeDataSet ds_;
  TQFilterParser parser_{&ds_};
};

TEST_F(FilterEval, TheSystemsOwnFilters) {
  EXPECT_EQ(Run(Filter("HOZORGAN = %d", 12)), "T");
  EXPECT_EQ(Run(Filter("HOZORGAN = %d", 13)), "F");
  EXPECT_EQ(Run(Filter("ID = %d", 3)), "T");
  EXPECT_EQ(Run(Filter("ID = %d", 70000)), "F");
  EXPECT_EQ(Run(Filter("EmployeeID = \"%d\"", 1507)), "T");  // a quoted number against an integer
  EXPECT_EQ(Run(Filter("EmployeeID = \"%d\"", 1508)), "F");

  const std::string day = platform::DateToStr(EncodeDate(2024, 3, 1));
  const std::string other = platform::DateToStr(EncodeDate(2024, 3, 2));
  EXPECT_EQ(Run(Filter(("DATA = " + day + " AND HOZORGAN = %d").c_str(), 12)), "T");
  EXPECT_EQ(Run(Filter(("DATA = " + day + " AND HOZORGAN = %d").c_str(), 11)), "F");
  EXPECT_EQ(Run(Filter(("DATA = " + other + " AND HOZORGAN = %d").c_str(), 12)), "F");
}

TEST_F(FilterEval, NullsAndEmptyTexts) {
  struct Case {
    const char* filter;
    const char* result;
  } cases[] = {
      {"X = NULL", "T"},  // empty text reads as Null
      {"X = null", "T"},
      {"X <> NULL", "F"},
      {"X = ''", "T"},  // so does the empty string constant
      {"NAME = NULL", "F"},
      {"NAME = 'Иванов'", "T"},
      {"NAME > 'Петров'", "F"},
      {"N = NULL", "T"},
      {"N = 5", "F"},
      {"N <> 5", "T"},
      {"N < 5", "F"},  // Null is neither below nor above a value
      {"N > 5", "F"},
      {"N <= NULL", "T"},
      {"NOT N = 5", "T"},
      {"NOT FLAG", "F"},
      {"FLAG = true", "T"},
      {"FLAG AND N = NULL", "T"},
      {"NOT N", "Null"},  // a Null verdict: the table rejects such a row
      {"N AND ID = 3", "Null"},
      {"N AND ID = 4", "F"},
      {"N OR ID = 3", "T"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.filter), c.result) << c.filter;
}

TEST_F(FilterEval, ErrorsPropagate) {
  parser_.SetFilter("MISSING = 1");  // fields are looked up when the filter is evaluated
  Variant v;
  try {
    parser_.Evalute(v);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Поле 'MISSING' не найдено");
  }
  // Both sides of AND are evaluated, so a missing field is never hidden by a false side.
  parser_.SetFilter("ID = 4 AND MISSING = 1");
  EXPECT_THROW(parser_.Evalute(v), std::runtime_error);
  parser_.SetFilter("HOZORGAN = 'abc'");
  EXPECT_THROW(parser_.Evalute(v), platform::EVariantError);
  parser_.SetFilter("NAME = 5");
  EXPECT_THROW(parser_.Evalute(v), platform::EVariantError);
}

TEST_F(FilterEval, FieldIndexesFollowTheFieldLayout) {
  parser_.SetFilter("HOZORGAN = 12 AND ID = 3");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Eval(parser_), "T");
  EXPECT_EQ(ds_.lookups, 2);  // once per field node
  // The fields are rebuilt in another order: the parser must find them again.
  std::swap(ds_.fields[0], ds_.fields[1]);
  ++ds_.generation;
  EXPECT_EQ(Eval(parser_), "T");
  EXPECT_EQ(ds_.lookups, 4);
  ds_.Set("HOZORGAN", Variant::Integer(13));
  EXPECT_EQ(Eval(parser_), "F");
  EXPECT_EQ(ds_.lookups, 4);
}

TEST_F(FilterEval, SetFilterKeepsThePreviousFilterOnFailure) {
  parser_.SetFilter("HOZORGAN = 12");
  EXPECT_THROW(parser_.SetFilter("HOZORGAN = = 13"), EFilterError);
  EXPECT_EQ(parser_.FilterText(), "HOZORGAN = 12");
  EXPECT_TRUE(parser_.HasTree());
  EXPECT_EQ(Eval(parser_), "T");

  // A failed refresh of an open dataset undoes the change as well.
  ds_.active = true;
  ds_.failRefresh = true;
  EXPECT_THROW(parser_.SetFilter("HOZORGAN = 13"), std::runtime_error);
  EXPECT_EQ(parser_.FilterText(), "HOZORGAN = 12");
  EXPECT_EQ(Eval(parser_), "T");
}

TEST_F(FilterEval, SetFilterRefreshesAnOpenDataSet) {
  parser_.SetFilter("ID = 3");
  EXPECT_EQ(ds_.refreshes, 0);  // closed: nothing to refresh
  ds_.active = true;
  parser_.SetFilter("ID = 4");
  EXPECT_EQ(ds_.refreshes, 1);
  EXPECT_THROW(parser_.SetFilter("ID = ("), EFilterError);
  EXPECT_EQ(ds_.refreshes, 1);  // a syntax error changes nothing

  // Blank texts and texts that end with an operator leave no tree: the caller's value stays.
  for (const char* text : {"", "   ", "ID = 3 AND"}) {
    parser_.SetFilter(text);
    EXPECT_FALSE(parser_.HasTree()) << text;
    EXPECT_EQ(parser_.FilterText(), text);
    EXPECT_EQ(Eval(parser_), "untouched") << text;
  }
  EXPECT_EQ(ds_.refreshes, 4);
}

TEST(FilterParser, NeedsADataSet) {
  TQFilterParser parser(nullptr);
  try {
    parser.SetFilter("A = 1");
    FAIL() << "no exception";
  } catch (const EFilterError& e) {
    EXPECT_STREQ(e.what(), "TFilterParser.SetFilter: DataSet is not assigned");
  }
  EXPECT_FALSE(parser.HasTree());
  EXPECT_EQ(parser.FilterText(), "");
}
