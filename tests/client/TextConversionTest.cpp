#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "client/UTextConversion.h"
#include "platform/FormatSettings.h"

using namespace client;
using platform::EncodeDate;
using platform::EncodeDateTime;
using platform::EncodeTime;
using platform::FormatSettings;
using platform::TDateTime;

namespace {

// The current year is 2026 in every test here, so short years and missing years are fixed.
class TextConversion : public ::testing::Test {
 protected:
  platform::ScopedClock clock_{EncodeDateTime(2026, 6, 15, 10, 0, 0, 0)};
};

std::optional<TDateTime> DateTimeOf(std::string_view text,
                                    const FormatSettings& fs = platform::DefaultFormatSettings()) {
  TDateTime v = -12345;
  if (!TryTextToDateTime(text, v, fs)) return std::nullopt;
  return v;
}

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
  for (const char* bad : {"yes", "", "tru", "true1", "1"}) EXPECT_FALSE(TryTextToBool(bad, v)) << bad;
}

TEST_F(TextConversion, DatesAndTimesUnderRussianSettings) {
  struct Case {
    const char* text;
    std::optional<TDateTime> value;
  } cases[] = {
      {"1.5", EncodeDate(2026, 5, 1)},  // no year: the current one
      {"12.5", EncodeDate(2026, 5, 12)},
      {"25.12.2004.", EncodeDate(2004, 12, 25)},  // a trailing separator is allowed
      {"12.05.", {}},  // but after two numbers a separator announces the year
      {"29.02.2004", EncodeDate(2004, 2, 29)},
      {"31.02.2005", {}},
      {"29.02.2005", {}},
      {"1.13", {}},
      {"01.01.05", EncodeDate(2005, 1, 1)},  // two-digit years: 1976 ... 2075
      {"01.01.80", EncodeDate(1980, 1, 1)},
      {"01.01.76", EncodeDate(1976, 1, 1)},
      {"01.01.75", EncodeDate(2075, 1, 1)},
      {"01.01.0080", EncodeDate(80, 1, 1)},  // four digits keep the year as written
      {"12:30", EncodeTime(12, 30, 0, 0)},
      {"12:30 PM", EncodeTime(12, 30, 0, 0)},
      {"1:00 PM", EncodeTime(13, 0, 0, 0)},
      {"1:00 pm", EncodeTime(13, 0, 0, 0)},
      {"12:00 AM", EncodeTime(0, 0, 0, 0)},
      {"PM 2:15", EncodeTime(14, 15, 0, 0)},
      {"13:00 PM", {}},
      {"0:30 AM", {}},
      {"24:00", {}},
      {"12:60", {}},
      {"12:", {}},
      {"12:30:", {}},
      {"10:15:30,250", EncodeTime(10, 15, 30, 250)},
      {"12,5", EncodeTime(12, 0, 0, 5)},  // hour, decimal separator, milliseconds
      {"25.12.2004 10:15", EncodeDateTime(2004, 12, 25, 10, 15, 0, 0)},
      {"25.12.2004 word", {}},
      {"25.12.2004 10:15 word", EncodeDateTime(2004, 12, 25, 10, 15, 0, 0)},
      {"  25 . 12 . 2004  ", EncodeDate(2004, 12, 25)},  // blanks before each part are skipped
      {"12:30 word", {}},  // a time alone must use up the text
      {"", {}},
      {"abc", {}},
  };
  for (const auto& c : cases) {
    const auto v = DateTimeOf(c.text);
    EXPECT_EQ(v.has_value(), c.value.has_value()) << '"' << c.text << '"';
    if (v && c.value) {
      EXPECT_DOUBLE_EQ(*v, *c.value) << '"' << c.text << '"';
    }
  }
}

TEST_F(TextConversion, DateBeforeTheEpochSubtractsItsTime) {
  // A date before 30 December 1899 counts backwards while its fraction is still the time of day.
  const auto v = DateTimeOf("29.12.1899 6:00");
  ASSERT_TRUE(v);
  EXPECT_DOUBLE_EQ(*v, -1.25);
}

TEST_F(TextConversion, OtherSettings) {
  FormatSettings us;
  us.ShortDateFormat = "M/d/yyyy";
  us.DateSeparator = '/';
  us.DecimalSeparator = '.';
  us.TimeAMString = "AM";
  us.TimePMString = "PM";
  EXPECT_EQ(DateTimeOf("12/5", us), EncodeDate(2026, 12, 5));
  EXPECT_EQ(DateTimeOf("2/29/2004 1:30 PM", us), EncodeDateTime(2004, 2, 29, 13, 30, 0, 0));
  EXPECT_EQ(DateTimeOf("12.5", us), EncodeTime(12, 0, 0, 5));

  FormatSettings iso;
  iso.ShortDateFormat = "yyyy-MM-dd";
  iso.DateSeparator = '-';
  EXPECT_EQ(DateTimeOf("2024-03-01", iso), EncodeDate(2024, 3, 1));
  EXPECT_EQ(DateTimeOf("24-03-01", iso), EncodeDate(2024, 3, 1));
  EXPECT_EQ(DateTimeOf("3-1", iso), EncodeDate(2026, 3, 1));  // month first without a year

  // Markers of the settings, matched without regard to case (Cyrillic included).
  FormatSettings ru;
  ru.TimeAMString = "ДП";
  ru.TimePMString = "ПП";
  EXPECT_EQ(DateTimeOf("1:00 пп", ru), EncodeTime(13, 0, 0, 0));
  EXPECT_EQ(DateTimeOf("дп 11:00", ru), EncodeTime(11, 0, 0, 0));

  // An era calendar: the text before the numbers names the era.
  FormatSettings era;
  era.ShortDateFormat = "gg yy/MM/dd";
  era.DateSeparator = '/';
  era.EraNames = {"Heisei", "Reiwa"};
  era.EraYearOffsets = {1989, 2019};
  EXPECT_EQ(DateTimeOf("Reiwa 6/05/01", era), EncodeDate(2024, 5, 1));
  EXPECT_EQ(DateTimeOf("Heisei 31/04/30", era), EncodeDate(2019, 4, 30));
  EXPECT_EQ(GetEraYearOffset("Rei", era), 2019);
  EXPECT_EQ(GetEraYearOffset("Showa", era), 0);
  EXPECT_EQ(GetEraYearOffset("", era), 0);
}

TEST_F(TextConversion, ScanningSteps) {
  struct NumberCase {
    const char* text;
    bool ok;
    int value, length;
    size_t pos;
  } numbers[] = {
      {"12345", true, 1234, 4, 4},  // stops once the value reaches 1000
      {"  7x", true, 7, 1, 3},
      {"00012", true, 12, 5, 5},  // leading zeros keep the value small
      {"x", false, 0, 0, 0},
      {"   ", false, 0, 0, 3},  // blanks are skipped even when no digit follows
  };
  for (const auto& c : numbers) {
    size_t pos = 0;
    int value = 0, length = 0;
    EXPECT_EQ(ScanNumber(c.text, pos, value, length), c.ok) << c.text;
    EXPECT_EQ(pos, c.pos) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
      EXPECT_EQ(length, c.length) << c.text;
    }
  }

  size_t pos = 0;
  EXPECT_FALSE(ScanString("pm", pos, ""));  // an empty symbol never matches
  EXPECT_TRUE(ScanString(" pm1", pos, "PM"));
  EXPECT_EQ(pos, 3u);
  pos = 0;
  EXPECT_FALSE(ScanString("P", pos, "PM"));
  pos = 0;
  EXPECT_TRUE(ScanChar("  .", pos, '.'));
  EXPECT_EQ(pos, 3u);
  pos = 0;
  ScanToNumber("Год 5", pos);  // steps over whole UTF-8 characters
  EXPECT_EQ(pos, 7u);

  EXPECT_EQ(GetDateOrder("dd.MM.yyyy"), TDateOrder::DMY);
  EXPECT_EQ(GetDateOrder("M/d/yy"), TDateOrder::MDY);
  EXPECT_EQ(GetDateOrder("yyyy-MM-dd"), TDateOrder::YMD);
  EXPECT_EQ(GetDateOrder("gg ee/MM/dd"), TDateOrder::YMD);
  EXPECT_EQ(GetDateOrder("---"), TDateOrder::MDY);
}

TEST_F(TextConversion, FormattedDatesReadBack) {
  // Every day from 1899 to 2101, through the program's own formatter, with and without a time.
  int checked = 0;
  for (TDateTime d = EncodeDate(1899, 1, 1); d <= EncodeDate(2101, 1, 1); d += 1) {
    const std::string text = platform::DateToStr(d);
    const auto back = DateTimeOf(text);
    ASSERT_TRUE(back) << text;
    ASSERT_EQ(*back, d) << text;
    ++checked;
  }
  EXPECT_GT(checked, 73000);
  for (TDateTime d = EncodeDate(1990, 1, 1); d <= EncodeDate(2030, 1, 1); d += 7.37) {
    // DateTimeToStr drops milliseconds; compare with the value cut to whole seconds.
    const std::string text = platform::DateTimeToStr(d);
    int h, mi, s, ms, y, mo, dd;
    platform::DecodeDate(d, y, mo, dd);
    platform::DecodeTime(d, h, mi, s, ms);
    const auto back = DateTimeOf(text);
    ASSERT_TRUE(back) << text;
    EXPECT_NEAR(*back, EncodeDateTime(y, mo, dd, h, mi, s, 0), 1e-9) << text;
  }
}
