/*
 * Implements the model's small look-ups and helpers: an employee's cached access group, the
 * employees a selection list picks, a position search by employee id, a bit test and two minute
 * conversions. MinutesText builds the text in a fixed buffer, and MinutesToStr copies it into a
 * string.
 */
#include "model/DataInterface.h"

#include <charconv>
#include <stdexcept>

#include "platform/TextFormat.h"
#include "resources/ModelStrings.h"

namespace model {

// ---------------------------------------------------------------------------------------------
// Employees, positions

std::shared_ptr<TAccessGroup> TEmployee::AccessGroup(const TAccessGroups& groups) const {
  if (!accessGroup_) {
    const int i = groups.IndexOfID(Schedule);
    if (i >= 0) accessGroup_ = groups.ItemPtr(i);
  }
  return accessGroup_;
}

TEmployeeList TEmployeeList::GetSelectedEmployees(const std::vector<TSelectionItem>& items,
                                                  const TEmployeeList& employees) {
  // A first pass only learns whether any box is set, so the second pass can keep every item when
  // none is; an empty items list gives an empty result.
  bool anyChecked = false;
  for (const auto& item : items) anyChecked = anyChecked || item.Checked;
  TEmployeeList result;
  for (const auto& item : items) {
    if (!anyChecked || item.Checked) result.Add(employees.ItemPtr(item.Index));
  }
  return result;
}

int TEmployeePositionList::IndexOfEmployee(int32_t id) const {
  return IndexOf([id](const TEmployeePosition& p) { return p.EmployeeId == id; });
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool GetBit(int32_t value, int n) {
  if (n < 1 || n > 32) throw std::out_of_range(platform::Format(res::kBitNumberOutOfRange, {n}));
  // Example: n = 3 shifts by 2, so value 4 (binary 100) gives true. The unsigned cast makes bit 32
  // of a negative value readable: -1 with n = 32 gives true.
  return ((static_cast<uint32_t>(value) >> (n - 1)) & 1u) != 0;
}

int MinutesOfDay(TDateTime time) {
  int h = 0, m = 0, s = 0, ms = 0;
  platform::DecodeTime(time, h, m, s, ms);
  // Example: 13:45:59 gives 13 * 60 + 45 = 825; the 59 seconds never round up.
  return h * 60 + m;
}

TMinutesText MinutesText(int minutes) {
  TMinutesText text;
  char* p = text.Chars;
  if (minutes == -1) {
    *p++ = '-';
  } else {
    // 64 bits so that the magnitude of the most negative value is representable.
    const int64_t value = minutes;
    // Example: -90 gives magnitude 90, then '-', 90 / 60 = 1, ':', 90 % 60 = 30, so "-1:30". The
    // int minimum gives 35791394 hours, eight digits, so at most 12 characters fit the buffer.
    const int64_t magnitude = value < 0 ? -value : value;
    if (value < 0) *p++ = '-';
    p = std::to_chars(p, text.Chars + sizeof text.Chars, magnitude / 60).ptr;
    const auto rest = static_cast<char>(magnitude % 60);
    *p++ = ':';
    *p++ = static_cast<char>('0' + rest / 10);
    *p++ = static_cast<char>('0' + rest % 10);
  }
  // Length counts the characters written: 1 for "-", 4 for "2:05".
  text.Length = static_cast<uint8_t>(p - text.Chars);
  return text;
}

std::string MinutesToStr(int minutes) { return std::string(MinutesText(minutes)); }

}  // namespace model
