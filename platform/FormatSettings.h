#pragma once
// Locale formats as the program uses them, fixed explicitly: never the process locale.
// The defaults are those of Russian regional settings.
#include <string>
#include <vector>

#include "platform/DateTime.h"

namespace platform {

struct FormatSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = ' ';
  char DateSeparator = '.';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "dd.MM.yyyy";
  std::string LongDateFormat = "d MMMM yyyy 'г.'";
  std::string ShortTimeFormat = "h:mm";
  std::string LongTimeFormat = "h:mm:ss";
  std::string TimeAMString;  // empty under Russian settings
  std::string TimePMString;
  int TwoDigitYearCenturyWindow = 50;
  std::vector<std::string> ShortMonthNames = {"янв", "фев", "мар", "апр", "май", "июн",
                                              "июл", "авг", "сен", "окт", "ноя", "дек"};
  std::vector<std::string> LongMonthNames = {"Январь", "Февраль", "Март",     "Апрель",
                                             "Май",    "Июнь",    "Июль",     "Август",
                                             "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
  std::vector<std::string> ShortDayNames = {"Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"};
  std::vector<std::string> LongDayNames = {"воскресенье", "понедельник", "вторник", "среда",
                                           "четверг",     "пятница",     "суббота"};
  // Era names of calendars that count years in eras; empty for the Gregorian calendar.
  std::vector<std::string> EraNames;
  std::vector<int> EraYearOffsets;
};

// The settings in force for the whole program (Russian defaults).
const FormatSettings& DefaultFormatSettings();

// Formats a date-time by a pattern: d dd ddd dddd ddddd dddddd, m mm mmm mmmm (a run of m right
// after h/hh means minutes), yy yyyy, h hh, n nn, s ss, z zzz, t tt, am/pm, a/p, ampm, c, '/' and
// ':' (the settings' separators), "..." and '...' literals. Pattern letters are read without regard
// to case.
std::string FormatDateTime(const std::string& format, TDateTime value,
                           const FormatSettings& fs = DefaultFormatSettings());

// Short date ("01.03.2024").
std::string DateToStr(TDateTime value, const FormatSettings& fs = DefaultFormatSettings());
// Long time ("9:05:00").
std::string TimeToStr(TDateTime value, const FormatSettings& fs = DefaultFormatSettings());
// Short date and long time; the time is left out at exactly midnight.
std::string DateTimeToStr(TDateTime value, const FormatSettings& fs = DefaultFormatSettings());

}  // namespace platform
