/*
 * Checks the default formatter's Russian texts and FormatDateTime patterns. After h or hh, mm
 * means minutes, and elsewhere the month. '/' prints the settings' date separator, here '.'. am/pm
 * prints a 12-hour marker in the case written, so 14 h becomes "2 pm".
 */
#include <gtest/gtest.h>

#include "platform/FormatSettings.h"

using namespace platform;

TEST(FormatSettings, RussianTexts) {
  const TDateTime v = EncodeDateTime(2024, 3, 1, 9, 5, 7, 42);
  EXPECT_EQ(DateToStr(v), "01.03.2024");
  EXPECT_EQ(TimeToStr(v), "9:05:07");
  EXPECT_EQ(DateTimeToStr(v), "01.03.2024 9:05:07");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 1)), "01.03.2024");  // midnight: no time
  EXPECT_EQ(DateToStr(EncodeDate(1899, 12, 29)), "29.12.1899");
}

TEST(FormatSettings, Patterns) {
  const TDateTime v = EncodeDateTime(2007, 11, 4, 14, 3, 9, 5);
  struct Case {
    const char* format;
    const char* text;
  } cases[] = {
      {"dd.mm.yyyy", "04.11.2007"},  {"d/m/yy", "4.11.07"},     {"hh:mm", "14:03"},
      {"h:nn:ss.zzz", "14:03:09.005"}, {"hh mm", "14 03"},     {"mmmm", "Ноябрь"},
      {"yyyy-mm-dd'T'hh", "2007-11-04T14"}, {"\"at\" t", "at 14:03"}, {"tt", "14:03:09"},
      {"ddddd", "04.11.2007"},     {"h am/pm", "2 pm"},        {"dddd", "воскресенье"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.format, v), c.text) << c.format;
}
