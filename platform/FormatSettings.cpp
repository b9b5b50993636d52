#include "platform/FormatSettings.h"

#include <cctype>
#include <charconv>

namespace platform {

const FormatSettings& DefaultFormatSettings() {
  // Built on the first call from the struct's defaults; every later caller gets the same object.
  static const FormatSettings settings;
  return settings;
}

namespace {

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool StartsWithNoCase(const std::string& s, size_t pos, const char* what) {
  for (size_t i = 0; what[i]; ++i) {
    // Running past the end of s counts as no match. For example, "AM/P" at position 0 does not
    // match "am/pm".
    if (pos + i >= s.size() || Upper(s[pos + i]) != Upper(what[i])) return false;
  }
  return true;
}

// The number with zeros after its sign up to width characters in all, as "%0*d" writes it.
std::string Pad(int value, int width) {
  char buf[16];
  char* const end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  const int length = static_cast<int>(end - buf);
  // The sign is copied first and the zeros go after it: Pad(-5, 3) gives "-05", Pad(7, 2) gives
  // "07". A number already as long as width stays whole, so Pad(2024, 2) gives "2024".
  if (length >= width) return std::string(buf, end);
  std::string padded;
  padded.reserve(static_cast<size_t>(width));
  const char* digits = buf;
  if (value < 0) padded += *digits++;
  padded.append(static_cast<size_t>(width - length), '0');
  padded.append(digits, static_cast<size_t>(end - digits));
  return padded;
}

class Formatter {
 public:
  Formatter(TDateTime value, const FormatSettings& fs) : value_(value), fs_(fs) {
    DecodeDate(value, year_, month_, day_);
    DecodeTime(value, hour_, minute_, second_, msec_);
  }

  void Append(const std::string& format, int depth) {
    if (depth > 2) return;  // "c" and "ddddd" refer to other formats; never loop on a bad one
    char lastLetter = 0;  // separators and literals do not reset it: "hh:mm" means minutes
    size_t i = 0;
    while (i < format.size()) {
      const char c = format[i];
      const char u = Upper(c);
      // Count the run of the same letter (case-insensitive).
      size_t run = 1;
      while (i + run < format.size() && Upper(format[i + run]) == u) ++run;
      switch (u) {
        case '"':
        case '\'': {
          // An unclosed quote takes the rest of the pattern as literal text and ends the loop. An
          // empty pair such as '' adds nothing.
          size_t end = format.find(c, i + 1);
          if (end == std::string::npos) end = format.size();
          out_.append(format, i + 1, end - i - 1);
          i = end + 1;
          continue;
        }
        case '/':
          out_ += fs_.DateSeparator;
          i += 1;
          continue;
        case ':':
          out_ += fs_.TimeSeparator;
          i += 1;
          continue;
        case 'Y':
          // With y or yy, 2024 gives "24"; a run of three or more gives the full "2024".
          if (run <= 2)
            out_ += Pad(year_ % 100, 2);
          else
            out_ += Pad(year_, 4);
          break;
        case 'M':
          if (lastLetter == 'H') {
            out_ += run == 1 ? std::to_string(minute_) : Pad(minute_, 2);
          } else if (run == 1) {
            out_ += std::to_string(month_);
          } else if (run == 2) {
            out_ += Pad(month_, 2);
          } else if (run == 3) {
            // Month 1 reads element 0; at throws std::out_of_range when the settings list has
            // fewer than twelve names.
            out_ += fs_.ShortMonthNames.at(month_ - 1);
          } else {
            out_ += fs_.LongMonthNames.at(month_ - 1);
          }
          break;
        case 'D':
          if (run == 1) {
            out_ += std::to_string(day_);
          } else if (run == 2) {
            out_ += Pad(day_, 2);
          } else if (run == 3) {
            out_ += fs_.ShortDayNames.at(DayOfWeek(value_) - 1);
          } else if (run == 4) {
            out_ += fs_.LongDayNames.at(DayOfWeek(value_) - 1);
          } else if (run == 5) {
            // A run of five d's gives the short date; six or more give the long date.
            Append(fs_.ShortDateFormat, depth + 1);
          } else {
            Append(fs_.LongDateFormat, depth + 1);
          }
          break;
        case 'H':
          // With an am/pm marker anywhere later in the pattern, hour 0 prints as 12 and hour 15 as
          // 3.
          out_ += run == 1 ? std::to_string(HourForOutput(format, i)) : Pad(HourForOutput(format, i), 2);
          break;
        case 'N':
          out_ += run == 1 ? std::to_string(minute_) : Pad(minute_, 2);
          break;
        case 'S':
          out_ += run == 1 ? std::to_string(second_) : Pad(second_, 2);
          break;
        case 'Z':
          // A run of one or two z's is unpadded and three or more pad to three digits: 5 ms prints
          // as "5" or "005".
          out_ += run < 3 ? std::to_string(msec_) : Pad(msec_, 3);
          break;
        case 'T':
          Append(run == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat, depth + 1);
          break;
        case 'C':
          Append(fs_.ShortDateFormat, depth + 1);
          // At exactly midnight every time part is zero, so the time and its space are left out.
          if (hour_ || minute_ || second_ || msec_) {
            out_ += ' ';
            Append(fs_.LongTimeFormat, depth + 1);
          }
          break;
        case 'A':
          if (StartsWithNoCase(format, i, "am/pm")) {
            // The marker's first letter sets the case: "AM/PM" gives "PM", "am/pm" gives "pm".
            // Like the literals, markers skip the lastLetter update.
            out_ += hour_ < 12 ? CaseLike(format, i, "am") : CaseLike(format, i, "pm");
            i += 5;
            continue;
          }
          if (StartsWithNoCase(format, i, "a/p")) {
            out_ += hour_ < 12 ? CaseLike(format, i, "a") : CaseLike(format, i, "p");
            i += 3;
            continue;
          }
          if (StartsWithNoCase(format, i, "ampm")) {
            // The settings' own strings are used here; under the default settings both are empty,
            // so nothing is added.
            out_ += hour_ < 12 ? fs_.TimeAMString : fs_.TimePMString;
            i += 4;
            continue;
          }
          out_ += c;
          i += 1;
          continue;
        default:
          // Any other character is copied as it stands, once for each repeat in its run.
          out_.append(run, c);
          break;
      }
      // Minutes written after an hour store 'N', so in "h mm mm" the first mm is minutes and the
      // second is the month.
      if (std::isalpha(static_cast<unsigned char>(u))) lastLetter = (u == 'M' && lastLetter == 'H') ? 'N' : u;
      i += run;
    }
  }

  // The text is moved out, so only the first call returns it.
  std::string Result() { return std::move(out_); }

 private:
  // With an am/pm marker anywhere after the hour the hour counts 1..12.
  int HourForOutput(const std::string& format, size_t from) const {
    for (size_t j = from; j < format.size(); ++j) {
      if (StartsWithNoCase(format, j, "am/pm") || StartsWithNoCase(format, j, "a/p") ||
          StartsWithNoCase(format, j, "ampm")) {
        const int h = hour_ % 12;
        return h == 0 ? 12 : h;
      }
    }
    return hour_;
  }

  static std::string CaseLike(const std::string& format, size_t i, const char* text) {
    std::string r = text;
    if (std::isupper(static_cast<unsigned char>(format[i])))
      for (auto& ch : r) ch = Upper(ch);
    return r;
  }

  TDateTime value_;
  const FormatSettings& fs_;
  int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0, msec_ = 0;
  std::string out_;
};

}  // namespace

std::string FormatDateTime(const std::string& format, TDateTime value, const FormatSettings& fs) {
  Formatter f(value, fs);
  // An empty pattern behaves as "c".
  f.Append(format.empty() ? std::string("c") : format, 0);
  return f.Result();
}

std::string DateToStr(TDateTime value, const FormatSettings& fs) {
  return FormatDateTime(fs.ShortDateFormat, value, fs);
}

std::string TimeToStr(TDateTime value, const FormatSettings& fs) {
  return FormatDateTime(fs.LongTimeFormat, value, fs);
}

// For example, 9:05 on 1 March 2024 gives "01.03.2024 9:05:00" under the default settings.
std::string DateTimeToStr(TDateTime value, const FormatSettings& fs) { return FormatDateTime("c", value, fs); }

}  // namespace platform
