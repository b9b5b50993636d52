#pragma once
// Turns the text of a constant in a filter expression into a typed value: a number, a Boolean, or
// a date, a time or a date with time. Every rule follows the given FormatSettings (by default the
// program's Russian settings), never the process locale; under them "1,5" is a number and "12.5"
// is a date (12 May of the current year). Nothing here raises: each operation answers true with a
// value, or false.
//
// The number and Boolean syntax is the variant's (platform/Variant.h), the date and time reading
// the program's one date reader (platform/DateText.h); this unit names them for the filter.
#include <string_view>

#include "platform/DateText.h"
#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

namespace client {

// The whole text is one number: optional blanks, optional sign, digits with at most one decimal
// separator, an optional exponent, optional blanks. The value is a double, the precision that
// variants carry.
bool TryTextToFloat(std::string_view text, double& value,
                    const platform::FormatSettings& fs = platform::DefaultFormatSettings());
// "TRUE" or "FALSE", trimmed, any case.
bool TryTextToBool(std::string_view text, bool& value);

using platform::TryTextToDateTime;
using platform::TDateOrder;
using platform::ScanDate;
using platform::ScanTime;
using platform::ScanBlanks;
using platform::ScanNumber;
using platform::ScanString;
using platform::ScanChar;
using platform::ScanToNumber;
using platform::GetDateOrder;
using platform::GetEraYearOffset;
using platform::EraToYear;
using platform::CurrentYear;
using platform::IsLeapYear;
using platform::TryEncodeDate;
using platform::TryEncodeTime;

}  // namespace client
