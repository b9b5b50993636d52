#include "model/DataInterface.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/FormatSettings.h"

namespace model {

namespace {

template <class List, class Key>
int IndexOfBy(const List& list, Key key) {
  int i = 0;
  for (const auto& item : list) {
    if (key(*item)) return i;
    ++i;
  }
  return -1;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Time windows

bool TTimeIntervalData::Day(int n) const {
  if (n < 1 || n > 14) throw std::out_of_range("Значение дня выходит за границы диапазона");
  return GetBit(Days, n);
}

bool TTimeIntervalData::HolidayWork() const { return GetBit(Days, 15); }

namespace {
int CalendarSlot(int monthIndex, int day) {
  if (monthIndex < 0 || monthIndex > 11 || day < 1 || day > 32) {
    throw std::out_of_range("Дата календаря временного окна вне диапазона (месяц " +
                            std::to_string(monthIndex + 1) + ", день " + std::to_string(day) + ")");
  }
  return monthIndex * 32 + day - 1;
}
}  // namespace

uint8_t TTimeWindow::GetDayType(int monthIndex, int day) const {
  return Calendar[CalendarSlot(monthIndex, day)];
}

void TTimeWindow::SetDayType(int monthIndex, int day, uint8_t value) {
  const int slot = CalendarSlot(monthIndex, day);
  if (value > 15) {
    throw std::out_of_range("Тип дня календаря вне диапазона (" + std::to_string(value) + ")");
  }
  Calendar[slot] = value;
}

int TTimeWindows::IndexOfID(int32_t id) const {
  return IndexOfBy(*this, [id](const TTimeWindow& w) { return w.ID == id; });
}

bool DecodeCalendar(std::span<const uint8_t> column, TTimeWindow& window) {
  const std::size_t n = std::min<std::size_t>(column.size(), kCalendarColumnBytes);
  for (std::size_t j = 0; j < n; ++j) {
    const int slot = static_cast<int>(2 * j);
    window.SetDayType(slot / 32, slot % 32 + 1, column[j] & 0x0F);
    window.SetDayType((slot + 1) / 32, (slot + 1) % 32 + 1, column[j] >> 4);
  }
  return column.size() >= static_cast<std::size_t>(kCalendarColumnBytes);
}

bool DecodeCalendar(std::string_view column, TTimeWindow& window) {
  return DecodeCalendar(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(column.data()), column.size()),
      window);
}

// ---------------------------------------------------------------------------------------------
// Groups, zones, employees, positions

int TAccessZones::IndexOfZone(int32_t zoneIndex) const {
  return IndexOfBy(*this, [zoneIndex](const TAccessZone& z) { return z.Index == zoneIndex; });
}

int TAccessGroups::IndexOfID(int32_t id) const {
  return IndexOfBy(*this, [id](const TAccessGroup& g) { return g.ID == id; });
}

std::shared_ptr<TAccessGroup> TEmployee::AccessGroup(const TAccessGroups& groups) const {
  if (!accessGroup_) {
    const int i = groups.IndexOfID(Schedule);
    if (i >= 0) accessGroup_ = groups.ItemPtr(i);
  }
  return accessGroup_;
}

TEmployeeList TEmployeeList::GetSelectedEmployees(const std::vector<TSelectionItem>& items,
                                                  const TEmployeeList& employees) {
  bool anyChecked = false;
  for (const auto& item : items) anyChecked = anyChecked || item.Checked;
  TEmployeeList result;
  for (const auto& item : items) {
    if (!anyChecked || item.Checked) result.Add(employees.ItemPtr(item.Index));
  }
  return result;
}

int TEmployeePositionList::IndexOfEmployee(int32_t id) const {
  return IndexOfBy(*this, [id](const TEmployeePosition& p) { return p.EmployeeId == id; });
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool GetBit(int32_t value, int n) {
  if (n < 1 || n > 32) throw std::out_of_range("Номер бита вне диапазона 1..32 (" + std::to_string(n) + ")");
  return ((static_cast<uint32_t>(value) >> (n - 1)) & 1u) != 0;
}

int MinutesOfDay(TDateTime time) {
  int h = 0, m = 0, s = 0, ms = 0;
  platform::DecodeTime(time, h, m, s, ms);
  return h * 60 + m;
}

std::string MinutesToStr(int minutes) {
  if (minutes == -1) return "-";
  // 64 bits so that the magnitude of the most negative value is representable.
  const int64_t value = minutes;
  const int64_t magnitude = value < 0 ? -value : value;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld:%02lld", value < 0 ? "-" : "",
                static_cast<long long>(magnitude / 60), static_cast<long long>(magnitude % 60));
  return buf;
}

std::string HelpFileNotFoundText(const std::string& fileName) {
  return "Невозможно отобразить справку. Файл " + Quoted(fileName) + " не найден";
}

THelpRequest ShowHelp(int command, const std::string& topic, const std::string& programPath) {
  namespace fs = std::filesystem;
  const auto isFile = [](const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
  };
  fs::path help = fs::path(programPath).replace_extension(".chm");
  if (!isFile(help)) help = help.parent_path() / "HELP" / help.filename();

  THelpRequest request;
  request.Command = command;
  if (!isFile(help)) {
    request.Error = HelpFileNotFoundText(help.filename().string());
    return request;
  }
  request.Found = true;
  request.Target = topic.empty() ? help.string() : help.string() + "::/" + topic;
  return request;
}

std::string GetInterfaceFontName(const ISettingsReader& settings) {
  std::optional<std::string> value;
  try {
    value = settings.ReadString(std::string(kInterfaceFontSetting));
  } catch (const std::exception&) {
    // An unreadable setting must not keep a window from opening: use the default font.
    value.reset();
  }
  if (value) {
    for (unsigned char c : *value) {
      if (c > ' ') return *value;  // as stored, not trimmed
    }
  }
  return std::string(kDefaultInterfaceFont);
}

TAccessTreeNode FillAccessTree(const TAccessGroups& groups, const TEmployee* employee,
                               const TTimeWindows& windows) {
  if (!employee) throw std::invalid_argument("Не указан сотрудник");

  TAccessTreeNode root{employee->FIO, 0, false, {}};
  const int groupIndex = groups.IndexOfID(employee->Schedule);
  TAccessTreeNode* groupNode = &root;
  if (groupIndex >= 0) {
    root.Children.push_back(
        {"Зона доступа " + Quoted(groups.Items(groupIndex).Name), 0, false, {}});
    groupNode = &root.Children.back();
  }
  groupNode->ImageIndex = 1;
  groupNode->Children.push_back({"", 5, false, {}});
  TAccessTreeNode& zoneList = groupNode->Children.back();
  if (groupIndex < 0) return root;

  for (const auto& zone : groups.Items(groupIndex).Zones) {
    TAccessTreeNode zoneNode{"Зона доступа " + Quoted(zone->Name), 2, false, {}};
    const int windowIndex = windows.IndexOfID(zone->TimeID);
    if (windowIndex >= 0) {
      const TTimeWindow& window = windows.Items(windowIndex);
      TAccessTreeNode windowNode{"Временное окно " + Quoted(window.Name), 4, false, {}};
      for (const auto& interval : window) {
        TAccessTreeNode intervalNode{
            "С " + platform::TimeToStr(interval->Start) + " по " + platform::TimeToStr(interval->Finish),
            6, false, {}};
        for (int day = 1; day <= 14; ++day) {
          intervalNode.Children.push_back(
              {std::string(DayNames[day]), interval->Day(day) ? 14 : 13, false, {}});
        }
        const bool holiday = interval->HolidayWork();
        intervalNode.Children.push_back(
            {std::string("Работа в праздники ") + (holiday ? "разрешена" : "запрещена"),
             holiday ? 12 : 11, false, {}});
        windowNode.Children.push_back(std::move(intervalNode));
      }
      zoneNode.Children.push_back(std::move(windowNode));
    }
    zoneList.Children.push_back(std::move(zoneNode));
  }
  zoneList.Text = "Зоны доступа (Всего " + std::to_string(zoneList.Children.size()) + ")";

  root.Expanded = true;
  groupNode->Expanded = true;
  zoneList.Expanded = true;
  return root;
}

}  // namespace model
