/*
 * Checks the two readers of filter constants. Each returns whether the whole text was read and
 * writes its result only on success. The float reader allows surrounding spaces, a sign and an
 * exponent. It uses a comma as the decimal separator unless a FormatSettings names another, and it
 * refuses a value out of double range such as 1E400. The Boolean reader takes only the words true
 * and false, in any case, with surrounding spaces.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "client/UTextConversion.h"
#include "platform/FormatSettings.h"

using namespace client;
using platform::FormatSettings;

namespace {

// Numbers and Booleans of filter constants; dates and times are the program's one date reader,
// tested in tests/platform/DateTextTest.cpp.
class TextConversion : public ::testing::Test {};

}  // namespace

TEST_F(TextConversion, FloatSyntax) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"1,5", 1.5},       {"  -2,5E3  ", -2500},  {"+7", 7},        {",5", 0.5},
      {"1,", 1},          {"1e+2", 100},          {"1E-2", 0.01},   {"0012", 12},
      {"1.5", {}},        {"", {}},               {"   ", {}},      {"+", {}},
      {",", {}},          {"1e", {}},             {"1e+", {}},      {"1 000", {}},
      {"12a", {}},        {"1,5,6", {}},          {"--1", {}},      {"\t1", {}},
      {"1E400", {}},      {"E5", {}},             {"0x10", {}},     {"inf", {}},
  };
  for (const auto& c : cases) {
    // -999 is a sentinel: a failed conversion must leave it unchanged.
    double v = -999;
    const bool ok = TryTextToFloat(c.text, v);
    EXPECT_EQ(ok, c.value.has_value()) << '"' << c.text << '"';
    if (ok && c.value) {
      EXPECT_DOUBLE_EQ(v, *c.value) << '"' << c.text << '"';
    }
    if (!ok) {
      EXPECT_EQ(v, -999) << "a failed conversion leaves the value: " << c.text;
    }
  }
  // Another decimal separator is honoured, and the comma is then no longer a number.
  FormatSettings us;
  us.DecimalSeparator = '.';
  double v = 0;
  EXPECT_TRUE(TryTextToFloat("1.5", v, us));
  EXPECT_EQ(v, 1.5);
  EXPECT_FALSE(TryTextToFloat("1,5", v, us));
}

TEST_F(TextConversion, Booleans) {
  bool v = false;
  EXPECT_TRUE(TryTextToBool(" true ", v));
  EXPECT_TRUE(v);
  EXPECT_TRUE(TryTextToBool("FaLsE", v));
  EXPECT_FALSE(v);
  // The digit 1 and shortened or padded words are refused; only the full words count.
  for (const char* bad : {"yes", "", "tru", "true1", "1"}) EXPECT_FALSE(TryTextToBool(bad, v)) << bad;
}
