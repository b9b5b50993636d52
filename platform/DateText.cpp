/*
 * Parses date and time text under FormatSettings: separators, date order taken from the short date
 * format, AM/PM markers, era names and a two-digit year window. The Scan helpers share one
 * position that each skips blanks before and advances only past what it accepts. ScanDate and
 * ScanTime build on them, and TryTextToDateTime tries a date with an optional time, then a time
 * alone.
 */
#include "platform/DateText.h"

#include <algorithm>
#include <string>

#include "platform/Cp1251.h"

namespace platform {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Upper case of the letters that locale texts (AM/PM markers, era names) use: Latin and Cyrillic.
char32_t FoldCase(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - U'a' + U'A';
  if (c >= 0x0430 && c <= 0x044F) return c - 0x20;  // а..я
  // The whole U+0450 block maps to U+0400, so ё (U+0451) folds to Ё (U+0401).
  if (c >= 0x0450 && c <= 0x045F) return c - 0x50;  // ѐ..џ, ё among them
  return c;
}

std::string_view Trim(std::string_view s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// A year written with at most two digits, placed in the window of 100 years that begins
// TwoDigitYearCenturyWindow years before the current year.
int WindowedYear(int year, const FormatSettings& fs) {
  const int window = fs.TwoDigitYearCenturyWindow;
  const int centuryBase = CurrentYear() - window;
  // For example, if the current year minus the window is 1975, the base adds 1900 to the year.
  // Then 30 becomes 1930, which is below 1975 and moves up to 2030, while 80 stays 1980.
  year += centuryBase / 100 * 100;
  // With a window of 0, the year stays in the current year's century.
  if (window > 0 && year < centuryBase) year += 100;
  return year;
}

}  // namespace

void ScanBlanks(std::string_view text, size_t& pos) {
  while (pos < text.size() && text[pos] == ' ') ++pos;
}

bool ScanNumber(std::string_view text, size_t& pos, int& number, int& length) {
  ScanBlanks(text, pos);
  size_t i = pos;
  int n = 0;
  // Stopping at 1000 keeps the value small whatever follows ("12345" reads as 1234).
  while (i < text.size() && IsDigit(text[i]) && n < 1000) {
    n = n * 10 + (text[i] - '0');
    ++i;
  }
  // No digit at the position means failure; the blanks before it have still been consumed.
  if (i == pos) return false;
  length = static_cast<int>(i - pos);
  number = n;
  pos = i;
  return true;
}

bool ScanString(std::string_view text, size_t& pos, std::string_view symbol) {
  ScanBlanks(text, pos);
  // An empty marker, such as an unset TimeAMString, never matches, so it cannot match empty text.
  if (symbol.empty()) return false;
  size_t i = pos;
  size_t j = 0;
  while (j < symbol.size()) {
    if (i >= text.size()) return false;
    const char32_t a = Utf8Next(text, i);
    const char32_t b = Utf8Next(symbol, j);
    // Letter case is ignored through FoldCase, so "pm" matches a "PM" marker.
    if (FoldCase(a) != FoldCase(b)) return false;
  }
  pos = i;
  return true;
}

bool ScanChar(std::string_view text, size_t& pos, char ch) {
  ScanBlanks(text, pos);
  if (pos < text.size() && text[pos] == ch) {
    ++pos;
    return true;
  }
  return false;
}

void ScanToNumber(std::string_view text, size_t& pos) {
  while (pos < text.size() && !IsDigit(text[pos])) Utf8Next(text, pos);
}

TDateOrder GetDateOrder(std::string_view format) {
  // The first D, M, Y or E letter in the format decides the order, so "dd.MM.yyyy" gives DMY. A
  // format with none of them gives MDY.
  for (const char c : format) {
    switch (c) {
      case 'D': case 'd': return TDateOrder::DMY;
      case 'M': case 'm': return TDateOrder::MDY;
      case 'Y': case 'y': case 'E': case 'e': return TDateOrder::YMD;
      default: break;
    }
  }
  return TDateOrder::MDY;
}

int GetEraYearOffset(std::string_view eraName, const FormatSettings& fs) {
  if (eraName.empty()) return 0;
  // At most seven eras are looked at, and an empty name ends the list early.
  const size_t count = std::min<size_t>({fs.EraNames.size(), fs.EraYearOffsets.size(), 7});
  for (size_t i = 0; i < count; ++i) {
    if (fs.EraNames[i].empty()) break;
    // The text only has to appear inside an era name, and the first era containing it wins.
    if (fs.EraNames[i].find(eraName) != std::string::npos) return fs.EraYearOffsets[i];
  }
  return 0;
}

// The offset is the first year of the era: year 1 with offset 100 gives 100.
int EraToYear(int year, int eraYearOffset) { return year + eraYearOffset - 1; }

bool ScanDate(std::string_view text, size_t& pos, TDateTime& date, const FormatSettings& fs) {
  const TDateOrder order = GetDateOrder(fs.ShortDateFormat);
  int eraYearOffset = 0;
  // A format starting with 'g' takes an era name written before the numbers; a format with 'e'
  // alone uses the first era's offset.
  if (!fs.ShortDateFormat.empty() && fs.ShortDateFormat[0] == 'g') {
    // The text before the first number names the era.
    const size_t start = pos;
    ScanToNumber(text, pos);
    eraYearOffset = GetEraYearOffset(Trim(text.substr(start, pos - start)), fs);
  } else if (fs.ShortDateFormat.find('e') != std::string::npos && !fs.EraYearOffsets.empty()) {
    eraYearOffset = fs.EraYearOffsets[0];
  }

  int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
  if (!ScanNumber(text, pos, n1, l1) || !ScanChar(text, pos, fs.DateSeparator) ||
      !ScanNumber(text, pos, n2, l2))
    return false;
  int y = 0, m = 0, d = 0;
  // Three numbers give a full date; two give a day and month in the current year.
  if (ScanChar(text, pos, fs.DateSeparator)) {
    if (!ScanNumber(text, pos, n3, l3)) return false;
    int yearLength = 0;
    switch (order) {
      case TDateOrder::MDY: y = n3; yearLength = l3; m = n1; d = n2; break;
      case TDateOrder::DMY: y = n3; yearLength = l3; m = n2; d = n1; break;
      case TDateOrder::YMD: y = n1; yearLength = l1; m = n2; d = n3; break;
    }
    // Years within an era are never windowed; otherwise a year of one or two digits goes through
    // the century window, and "04" becomes 2004 or 1904 depending on the window.
    if (eraYearOffset > 0) {
      y = EraToYear(y, eraYearOffset);
    } else if (yearLength <= 2) {
      y = WindowedYear(y, fs);
    }
  } else {
    y = CurrentYear();
    if (order == TDateOrder::DMY) {
      d = n1;
      m = n2;
    } else {
      m = n1;
      d = n2;
    }
  }
  // One trailing separator after the whole date ("25.12.2004."); after two numbers the separator
  // was taken above as the one before the year, which then is missing.
  ScanChar(text, pos, fs.DateSeparator);
  ScanBlanks(text, pos);
  // The final calendar check rejects values such as 31.02 that the scanning let through.
  return TryEncodeDate(y, m, d, date);
}

bool ScanTime(std::string_view text, size_t& pos, TDateTime& time, const FormatSettings& fs) {
  auto scanAm = [&] { return ScanString(text, pos, fs.TimeAMString) || ScanString(text, pos, "AM"); };
  auto scanPm = [&] { return ScanString(text, pos, fs.TimePMString) || ScanString(text, pos, "PM"); };
  int baseHour = -1;
  // An AM/PM marker may come before the numbers, as in "PM 3:15", or after them, as tried below.
  if (scanAm()) {
    baseHour = 0;
  } else if (scanPm()) {
    baseHour = 12;
  }
  if (baseHour >= 0) ScanBlanks(text, pos);

  int hour = 0, min = 0, sec = 0, msec = 0, length = 0;
  if (!ScanNumber(text, pos, hour, length)) return false;
  // A separator must be followed by a number; "10:" fails rather than giving 10:00.
  if (ScanChar(text, pos, fs.TimeSeparator) && !ScanNumber(text, pos, min, length)) return false;
  if (ScanChar(text, pos, fs.TimeSeparator) && !ScanNumber(text, pos, sec, length)) return false;
  if (ScanChar(text, pos, fs.DecimalSeparator) && !ScanNumber(text, pos, msec, length))
    return false;

  if (baseHour < 0) {
    if (scanAm()) {
      baseHour = 0;
    } else if (scanPm()) {
      baseHour = 12;
    }
  }
  if (baseHour >= 0) {
    // With a marker, only hours 1..12 are valid: "12 AM" gives 0, "12 PM" gives 12 and "3 PM"
    // gives 15.
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  ScanBlanks(text, pos);
  return TryEncodeTime(hour, min, sec, msec, time);
}

bool TryTextToDateTime(std::string_view text, TDateTime& value, const FormatSettings& fs) {
  size_t pos = 0;
  TDateTime date = 0;
  if (ScanDate(text, pos, date, fs)) {
    TDateTime time = 0;
    // A date filling the whole text is returned with a zero time.
    if (pos >= text.size()) {
      value = date;
      return true;
    }
    // A time that stops short of the end is accepted; only a failing time rejects the date.
    if (ScanTime(text, pos, time, fs)) {
      value = ComposeDateTime(date, time);
      return true;
    }
  }
  pos = 0;
  TDateTime time = 0;
  // Unlike the date case, a time alone must use up the whole text; otherwise the result is false.
  if (ScanTime(text, pos, time, fs) && pos >= text.size()) {
    value = time;
    return true;
  }
  return false;
}

}  // namespace platform
