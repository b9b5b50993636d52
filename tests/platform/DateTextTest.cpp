#include <gtest/gtest.h>

#include <optional>

#include "platform/DateText.h"
#include "platform/FormatSettings.h"
#include "tests/common/ScopedClock.h"

using namespace platform;

namespace {

// The current year is 2026 in every test here, so short years and missing years are fixed.
class DateText : public ::testing::Test {
 protected:
  testcommon::ScopedClock clock_{EncodeDateTime(2026, 6, 15, 10, 0, 0, 0)};
};

std::optional<TDateTime> DateTimeOf(std::string_view text,
                                    const FormatSettings& fs = DefaultFormatSettings()) {
  TDateTime v = -12345;
  if (!TryTextToDateTime(text, v, fs)) return std::nullopt;
  return v;
}

}  // namespace

TEST_F(DateText, DatesAndTimesUnderRussianSettings) {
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
      {"25.12.0004", EncodeDate(4, 12, 25)},
      {"01.03.24", EncodeDate(2024, 3, 1)},
      {" 1.3.2024 ", EncodeDate(2024, 3, 1)},
      {"1.3.2024x", {}},  // text after a date must be a time
      {"01.03.2024 9:05:07", EncodeDateTime(2024, 3, 1, 9, 5, 7, 0)},
      {"9:05", EncodeTime(9, 5, 0, 0)},
      {"9:05 PM", EncodeTime(21, 5, 0, 0)},
      {"12", EncodeTime(12, 0, 0, 0)},  // a lone number is an hour (filters read it as a number first)
      {"25:00", {}},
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

TEST_F(DateText, DateBeforeTheEpochSubtractsItsTime) {
  // A date before 30 December 1899 counts backwards while its fraction is still the time of day.
  const auto v = DateTimeOf("29.12.1899 6:00");
  ASSERT_TRUE(v);
  EXPECT_DOUBLE_EQ(*v, -1.25);
}

TEST_F(DateText, OtherSettings) {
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

TEST_F(DateText, ScanningSteps) {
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

TEST_F(DateText, FormattedDatesReadBack) {
  // Every day from 1899 to 2101, through the program's own formatter, with and without a time.
  int checked = 0;
  for (TDateTime d = EncodeDate(1899, 1, 1); d <= EncodeDate(2101, 1, 1); d += 1) {
    const std::string text = DateToStr(d);
    const auto back = DateTimeOf(text);
    ASSERT_TRUE(back) << text;
    ASSERT_EQ(*back, d) << text;
    ++checked;
  }
  EXPECT_GT(checked, 73000);
  for (TDateTime d = EncodeDate(1990, 1, 1); d <= EncodeDate(2030, 1, 1); d += 7.37) {
    // DateTimeToStr drops milliseconds; compare with the value cut to whole seconds.
    const std::string text = DateTimeToStr(d);
    int h, mi, s, ms, y, mo, dd;
    DecodeDate(d, y, mo, dd);
    DecodeTime(d, h, mi, s, ms);
    const auto back = DateTimeOf(text);
    ASSERT_TRUE(back) << text;
    EXPECT_NEAR(*back, EncodeDateTime(y, mo, dd, h, mi, s, 0), 1e-9) << text;
  }
}
