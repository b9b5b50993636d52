#pragma once
// Turns the text of a constant in a filter expression into a typed value: a number, a Boolean, or
// a date, a time or a date with time. Every rule follows the given FormatSettings (by default the
// program's Russian settings), never the process locale; under them "1,5" is a number and "12.5"
// is a date (12 May of the current year). Nothing here raises: each operation answers true with a
// value, or false.
//
// Positions are 0-based byte offsets into UTF-8 text; each scanning step first skips blanks
// (spaces only) and advances the position past what it read.
#include <cstddef>
#include <string_view>

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

namespace client {

enum class TDateOrder { MDY, DMY, YMD };

// The whole text is one number: optional blanks, optional sign, digits with at most one decimal
// separator, an optional exponent, optional blanks. The value is a double, the precision that
// variants carry.
bool TryTextToFloat(std::string_view text, double& value,
                    const platform::FormatSettings& fs = platform::DefaultFormatSettings());
// "TRUE" or "FALSE", trimmed, any case.
bool TryTextToBool(std::string_view text, bool& value);
// A date, a date followed by a time (text after a valid time is ignored), or a time alone that
// uses up the whole text (its date part is 0).
bool TryTextToDateTime(std::string_view text, platform::TDateTime& value,
                       const platform::FormatSettings& fs = platform::DefaultFormatSettings());

// A date in the order of the short date format: two or three numbers between date separators;
// a missing year is the current year, a year of at most two digits falls in the two-digit-year
// window. An optional trailing date separator and blanks are consumed.
bool ScanDate(std::string_view text, size_t& pos, platform::TDateTime& date,
              const platform::FormatSettings& fs = platform::DefaultFormatSettings());
// hour[:min[:sec]][,msec] with an optional leading or trailing AM/PM marker; trailing blanks are
// consumed.
bool ScanTime(std::string_view text, size_t& pos, platform::TDateTime& time,
              const platform::FormatSettings& fs = platform::DefaultFormatSettings());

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
int GetEraYearOffset(std::string_view eraName,
                     const platform::FormatSettings& fs = platform::DefaultFormatSettings());
// A year counted in an era with the given offset, as a Gregorian year.
int EraToYear(int year, int eraYearOffset);

using platform::CurrentYear;
using platform::IsLeapYear;
using platform::TryEncodeDate;
using platform::TryEncodeTime;

}  // namespace client
