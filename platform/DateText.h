#pragma once
// The program's one way to read a date, a time or a date with a time from text: filter constants,
// texts written into date fields, text parameters and Locate keys all come here. Every rule follows
// the given FormatSettings (by default the program's Russian settings), never the process locale.
// Nothing here raises: each operation answers true with a value, or false.
//
// Positions are 0-based byte offsets into UTF-8 text; each scanning step first skips blanks
// (spaces only) and advances the position past what it read.
#include <cstddef>
#include <string_view>

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

namespace platform {

enum class TDateOrder { MDY, DMY, YMD };

// A date, a date followed by a time (text after a valid time is ignored), or a time alone that
// uses up the whole text (its date part is 0). Under the Russian settings "25.12.2004 10:15",
// "12.5" (12 May of the current year), "9:05 PM" (21:05) and "12,5" (12:00:00.005) all read.
bool TryTextToDateTime(std::string_view text, TDateTime& value,
                       const FormatSettings& fs = DefaultFormatSettings());

// A date in the order of the short date format: two or three numbers between date separators. A
// missing year is the current year; a year written with at most two digits falls in the window of
// 100 years that begins TwoDigitYearCenturyWindow years before the current one, while a longer
// year stands as written ("0004" is the year 4). After three numbers one trailing date separator
// may follow ("25.12.2004."); after two numbers a separator announces the year, so "12.05." fails.
// Trailing blanks are consumed.
bool ScanDate(std::string_view text, size_t& pos, TDateTime& date,
              const FormatSettings& fs = DefaultFormatSettings());
// hour[:min[:sec]][,msec] with an optional leading or trailing AM/PM marker (the settings' marker,
// else "AM"/"PM", any case); with a marker the hour is 1..12. Trailing blanks are consumed.
bool ScanTime(std::string_view text, size_t& pos, TDateTime& time,
              const FormatSettings& fs = DefaultFormatSettings());

void ScanBlanks(std::string_view text, size_t& pos);
// Decimal digits while the value read so far is below 1000; length gets the count of digits.
// False when there is no digit.
bool ScanNumber(std::string_view text, size_t& pos, int& number, int& length);
// The next characters equal symbol ignoring case (Latin and Cyrillic letters); an empty symbol
// never matches.
bool ScanString(std::string_view text, size_t& pos, std::string_view symbol);
bool ScanChar(std::string_view text, size_t& pos, char ch);
// Advances to the next digit, stepping over whole characters.
void ScanToNumber(std::string_view text, size_t& pos);

// The first of D, M, Y, E (any case) in a date format decides; none gives month-day-year.
TDateOrder GetDateOrder(std::string_view format);
// The year offset of the first era name (of at most seven, up to the first empty one) that
// contains eraName; 0 when none does.
int GetEraYearOffset(std::string_view eraName, const FormatSettings& fs = DefaultFormatSettings());
// A year counted in an era with the given offset, as a Gregorian year: the era's first year is
// year 1 of the era.
int EraToYear(int year, int eraYearOffset);

}  // namespace platform
