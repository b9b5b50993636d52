/*
 * Checks the model layer against fixed examples: time formatting and bit helpers, decoding of the
 * packed calendar column into a time window's day-type slots, day bits of time intervals, the list
 * containers' look-ups and index errors, lazy access-group resolution, employee selection, the
 * interface font setting and the access tree. Most tests are tables of input and expected output
 * walked in a loop, with the input streamed into the failure message. The access tree is compared
 * through a one-line-per-node rendering, so a single string equality covers texts, images,
 * expansion and nesting at once.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <stdexcept>
#include <vector>

#include "model/WindowHelpers.h"

using namespace model;
using platform::EncodeDate;
using platform::EncodeTime;

TEST(Helpers, MinutesToStr) {
  // Negative minutes keep their sign in front of hours and minutes, except -1, which shows as a
  // bare dash. The INT_MIN case, 2147483648 = 35791394 × 60 + 8, needs the magnitude formed
  // without overflowing int.
  const std::pair<int, const char*> cases[] = {
      {-1, "-"},      {0, "0:00"},        {5, "0:05"},         {65, "1:05"},
      {541, "9:01"},  {600, "10:00"},     {1439, "23:59"},     {1440, "24:00"},
      {6000, "100:00"}, {-30, "-0:30"},   {-2, "-0:02"},       {-61, "-1:01"},
      {-600, "-10:00"}, {INT_MIN, "-35791394:08"}, {INT_MAX, "35791394:07"},
  };
  for (auto [minutes, text] : cases) EXPECT_EQ(MinutesToStr(minutes), text) << minutes;
}

TEST(Helpers, GetBitAndMinutesOfDay) {
  // GetBit numbers bits from 1, so bit n is value bit n - 1: 0x80 has bit 8 set and not bit 7.
  // Only 1 to 32 are accepted; -1 has bit 32 set, while 0x7FFFFFFF does not.
  EXPECT_TRUE(GetBit(0x80, 8));
  EXPECT_FALSE(GetBit(0x80, 7));
  EXPECT_TRUE(GetBit(0x40, 7));
  EXPECT_TRUE(GetBit(-1, 32));
  EXPECT_FALSE(GetBit(0x7FFFFFFF, 32));
  EXPECT_TRUE(GetBit(1, 1));
  EXPECT_THROW(GetBit(1, 0), std::out_of_range);
  EXPECT_THROW(GetBit(1, 33), std::out_of_range);

  // Seconds and milliseconds are dropped and the date part is ignored: 9 × 60 + 5 = 545.
  EXPECT_EQ(MinutesOfDay(EncodeTime(9, 5, 59, 999)), 545);
  EXPECT_EQ(MinutesOfDay(EncodeDate(2024, 3, 4) + EncodeTime(23, 59, 59, 0)), 1439);
  EXPECT_EQ(MinutesOfDay(EncodeDate(2024, 3, 4)), 0);
  // For a negative date-time the time of day is the absolute value of the fraction: 0.25 × 1440 =
  // 360.
  EXPECT_EQ(MinutesOfDay(-1.25), 360);  // 29 December 1899, 06:00
}

TEST(TimeWindow, CalendarColumnDecoding) {
  // Each byte holds two slots, low nibble first, and GetDayType returns the stored nibble, one
  // less than the day type listed below, so untouched 0xFF bytes give 15 + 1 = 16. Slot = month
  // index × 32 + day - 1, so byte 191 holds slots 382 and 383, and 0x5A gives 0xA + 1 = 11 and 5 +
  // 1 = 6.
  std::vector<uint8_t> column(kCalendarColumnBytes, 0xFF);
  column[0] = 0xF3;
  column[16] = 0x00;
  column[191] = 0x5A;
  TTimeWindow w;
  ASSERT_TRUE(DecodeCalendar(column, w));
  // {month index, day, day type}
  const int cases[][3] = {
      {0, 1, 4},    {0, 2, 16},  {0, 3, 16},  // byte 0: 1 and 2 January
      {1, 1, 1},    {1, 2, 1},   {1, 3, 16},  // byte 16: slots 32 and 33 are 1 and 2 February
      {0, 32, 16},  {11, 31, 11}, {11, 32, 6},  // byte 191: slots 382 and 383
  };
  for (const auto& c : cases) {
    EXPECT_EQ(w.GetDayType(c[0], c[1]) + 1, c[2]) << "month index " << c[0] << " day " << c[1];
  }
}

TEST(TimeWindow, CalendarColumnOfOtherLengths) {
  // A short column fills what it holds, says so and keeps the other slots.
  TTimeWindow w;
  // Filling with 7 makes the slots a short column leaves alone visible.
  w.Calendar.fill(7);
  // 0x21 splits into low nibble 1 for 1 January and high nibble 2 for 2 January; 3 January keeps
  // the 7.
  EXPECT_FALSE(DecodeCalendar(std::string_view("\x21", 1), w));
  EXPECT_EQ(w.GetDayType(0, 1), 1);
  EXPECT_EQ(w.GetDayType(0, 2), 2);
  EXPECT_EQ(w.GetDayType(0, 3), 7);
  // An empty column counts as short too.
  EXPECT_FALSE(DecodeCalendar(std::span<const uint8_t>(), w));

  // Bytes after the 192nd are not read.
  std::string column(kCalendarColumnBytes, '\x11');
  column += std::string(10, '\x99');
  TTimeWindow v;
  EXPECT_TRUE(DecodeCalendar(column, v));
  // Every 0x11 byte gives 1 in both its slots, so a slot holding 9 would show that a trailing byte
  // had been used.
  for (uint8_t slot : v.Calendar) ASSERT_EQ(slot, 1);
}

TEST(TimeWindow, CalendarBoundsAreChecked) {
  TTimeWindow w;
  // Day 32 is a valid day number: 11 × 32 + 31 = 383 is the last slot.
  w.SetDayType(11, 32, 15);
  EXPECT_EQ(w.Calendar[383], 15);
  EXPECT_EQ(w.GetDayType(11, 32), 15);
  EXPECT_THROW(w.GetDayType(12, 1), std::out_of_range);
  EXPECT_THROW(w.GetDayType(-1, 1), std::out_of_range);
  EXPECT_THROW(w.GetDayType(0, 0), std::out_of_range);
  EXPECT_THROW(w.GetDayType(0, 33), std::out_of_range);
  // Day types are nibbles, so 16 is refused, and the refused write leaves the slot at 0, as the
  // next line checks.
  EXPECT_THROW(w.SetDayType(0, 1, 16), std::out_of_range);
  EXPECT_EQ(w.GetDayType(0, 1), 0);
}

TEST(TimeIntervalData, DayBitsAndHolidayWork) {
  TTimeIntervalData fresh;
  // Days = -1 has every bit set, so all fourteen day bits and the holiday bit are on.
  EXPECT_EQ(fresh.Days, -1);
  EXPECT_TRUE(fresh.HolidayWork());
  for (int n = 1; n <= 14; ++n) EXPECT_TRUE(fresh.Day(n));

  TTimeIntervalData d;
  d.SetDays(0x0081);  // bit 0 and bit 7: day bits 1 and 8
  EXPECT_TRUE(d.Day(1));
  EXPECT_FALSE(d.Day(7));
  EXPECT_TRUE(d.Day(8));
  EXPECT_FALSE(d.HolidayWork());
  // 0x4000 is bit 14, the holiday flag; day bit 14 is bit 13, which is clear here.
  d.SetDays(0x4000);
  EXPECT_TRUE(d.HolidayWork());
  EXPECT_FALSE(d.Day(14));

  // Day accepts only 1 to 14, and the out_of_range message is checked word for word.
  for (int bad : {0, 15, -1}) {
    try {
      (void)fresh.Day(bad);
      ADD_FAILURE() << "day " << bad << " accepted";
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Значение дня выходит за границы диапазона");
    }
  }
}

TEST(Lists, PositionsLookUpsAndIndexErrors) {
  TAccessZones zones;
  // Add() appends a default zone and returns a reference to it for filling in; index 4 appears
  // twice.
  for (int32_t index : {4, 7, 4}) zones.Add().Index = index;
  EXPECT_EQ(zones.IndexOfZone(4), 0);  // first match
  EXPECT_EQ(zones.IndexOfZone(7), 1);
  EXPECT_EQ(zones.IndexOfZone(5), -1);
  EXPECT_THROW(zones.Items(3), std::out_of_range);
  EXPECT_THROW(zones.Items(-1), std::out_of_range);
  // With three items, position 4 is past the end for Insert.
  EXPECT_THROW(zones.Insert(4, std::make_unique<TAccessZone>()), std::out_of_range);
  // A null item is refused and not counted, as the count check below shows.
  EXPECT_THROW(zones.Add(nullptr), std::invalid_argument);
  EXPECT_EQ(zones.Count(), 3);

  // The insert gives 9, 4, 7, 4; deleting position 2 removes the 7, leaving 9, 4, 4.
  zones.Insert(0, std::make_unique<TAccessZone>(TAccessZone{9, "Склад", 1}));
  zones.Delete(2);
  std::vector<int32_t> order;
  for (const auto& z : zones) order.push_back(z->Index);
  EXPECT_EQ(order, (std::vector<int32_t>{9, 4, 4}));
  EXPECT_THROW(zones.Delete(3), std::out_of_range);

  TEmployeePositionList positions;
  positions.Add().EmployeeId = 12;
  positions.Add().EmployeeId = 15;
  EXPECT_EQ(positions.IndexOfEmployee(15), 1);
  EXPECT_EQ(positions.IndexOfEmployee(-1), -1);
  // A new position has Zone -1, not 0.
  EXPECT_EQ(positions.Items(0).Zone, -1);

  TTimeWindows windows;
  windows.Add().ID = 3;
  EXPECT_EQ(windows.IndexOfID(3), 0);
  EXPECT_EQ(windows.IndexOfID(-1), -1);

  TTimeInterval interval;
  EXPECT_TRUE(interval.Counted);
  interval.StartMinute = 600;
  // EndMinute may be 1440, the end of the day: 1440 - 600 = 840.
  interval.EndMinute = 1440;
  EXPECT_EQ(interval.Length(), 840);
}

TEST(Employee, AccessGroupIsResolvedLazilyAndSurvivesARefill) {
  TDomain domain;
  TEmployee& e = domain.Employees.Add();
  e.Schedule = 20;
  // Schedule holds the ID of the employee's access group, and no group exists yet, so null comes
  // back.
  EXPECT_EQ(e.AccessGroup(domain.AccessGroups), nullptr);

  domain.AccessGroups.Add().ID = 10;
  TAccessGroup& g = domain.AccessGroups.Add();
  g.ID = 20;
  g.Name = "Первая смена";
  auto found = e.AccessGroup(domain.AccessGroups);  // looked up again after a miss
  ASSERT_NE(found, nullptr);
  // The result points at the very group in the list, not at a copy.
  EXPECT_EQ(found.get(), &g);

  // A report keeps its employees when the next connection refills the domain.
  TEmployeeList kept = TEmployeeList::GetSelectedEmployees({{false, 0}}, domain.Employees);
  domain.Employees.Clear();
  domain.AccessGroups.Clear();
  domain.AccessGroups.Add().ID = 20;
  ASSERT_EQ(kept.Count(), 1);
  EXPECT_EQ(kept.Items(0).Schedule, 20);
  // The group found before the refill stays with the employee: the new group 20 has no name, yet
  // the old name comes back.
  auto cached = kept.Items(0).AccessGroup(domain.AccessGroups);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->Name, "Первая смена");
}

TEST(Employee, GetSelectedEmployees) {
  TEmployeeList employees;
  for (const char* fio : {"Андреев", "Борисов", "Волков", "Громов"}) employees.Add().FIO = fio;

  // Each TSelectionItem is a checked flag and a position in the employee list, and the result
  // follows the order of the items, not of the list.
  struct Case {
    const char* name;
    std::vector<TSelectionItem> items;
    std::vector<std::string> expected;
  } cases[] = {
      {"none checked: every listed employee in list order",
       {{false, 2}, {false, 0}, {false, 3}},
       {"Волков", "Андреев", "Громов"}},
      {"one checked", {{false, 2}, {true, 0}, {false, 3}}, {"Андреев"}},
      {"checked ones in list order", {{true, 3}, {false, 0}, {true, 1}}, {"Громов", "Борисов"}},
      {"empty list", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TEmployeeList selected = TEmployeeList::GetSelectedEmployees(c.items, employees);
    std::vector<std::string> names;
    for (const auto& e : selected) names.push_back(e->FIO);
    EXPECT_EQ(names, c.expected);
  }
  // The selection shares the domain's employees.
  TEmployeeList one = TEmployeeList::GetSelectedEmployees({{true, 1}}, employees);
  EXPECT_EQ(&one.Items(0), &employees.Items(1));
  // A stale position is an index error, not a crash.
  EXPECT_THROW(TEmployeeList::GetSelectedEmployees({{false, 4}}, employees), std::out_of_range);
}

namespace {

// Serves values from a map. With fail set every read throws, to show that GetInterfaceFontName
// falls back to its default instead of passing the error on.
class FakeSettings : public ITextSettingReader {
 public:
  std::map<std::string, std::string> values;
  bool fail = false;
  std::optional<std::string> ReadString(const std::string& name) const override {
    if (fail) throw std::runtime_error("unreadable");
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
};

}  // namespace

TEST(Settings, InterfaceFontName) {
  // An absent, empty or blank value gives the default font; any other value comes back exactly as
  // stored.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "Microsoft Sans Serif"},
      {"", "Microsoft Sans Serif"},
      {"   ", "Microsoft Sans Serif"},
      {" \t ", "Microsoft Sans Serif"},
      {"Tahoma", "Tahoma"},
      {" PT Sans ", " PT Sans "},  // returned as stored
  };
  for (const auto& [stored, expected] : cases) {
    FakeSettings settings;
    if (stored) settings.values["Интерфейс:ШрифтИнтерфейса"] = *stored;
    // A value from the same section under another name must not be taken for the font.
    settings.values["Интерфейс:Другое"] = "Arial";
    EXPECT_EQ(GetInterfaceFontName(settings), expected) << stored.value_or("(missing)");
  }
  FakeSettings broken;
  broken.fail = true;
  EXPECT_EQ(GetInterfaceFontName(broken), "Microsoft Sans Serif");
}

namespace {

// One line per node: indentation by depth, text, image and a "+" on expanded nodes.
void Render(const TAccessTreeNode& node, int depth, std::string& out) {
  out += std::string(2 * depth, ' ') + node.Text + " [" + std::to_string(node.ImageIndex) + "]" +
         (node.Expanded ? " +" : "") + "\n";
  for (const auto& child : node.Children) Render(child, depth + 1, out);
}

std::string Render(const TAccessTreeNode& root) {
  std::string out;
  Render(root, 0, out);
  return out;
}

}  // namespace

class AccessTree : public testing::Test {
 protected:
  // One window with two intervals and one group of two zones. The second zone names window 99,
  // which does not exist, so its node has no children.
  void SetUp() override {
    TTimeWindow& w = windows.Add();
    w.ID = 1;
    w.Name = "Дневное";
    TTimeIntervalData& a = w.Add();
    a.Start = EncodeTime(9, 0, 0, 0);
    a.Finish = EncodeDate(2024, 1, 1) + EncodeTime(18, 0, 0, 0);  // only the time of day counts
    a.SetDays(0x4000 | 0x1 | 0x100);  // holidays, day bits 1 and 9
    TTimeIntervalData& b = w.Add();
    b.Start = EncodeTime(13, 30, 15, 0);
    b.Finish = EncodeTime(14, 0, 0, 0);
    b.SetDays(0x2);  // day bit 2

    TAccessGroup& g = groups.Add();
    g.ID = 10;
    g.Name = "Офис";
    g.Zones.Add(std::make_unique<TAccessZone>(TAccessZone{1, "Вход", 1}));
    g.Zones.Add(std::make_unique<TAccessZone>(TAccessZone{2, "Склад", 99}));  // window missing
    employee.FIO = "Иванов И. И.";
    // Schedule 10 links the employee to group 10.
    employee.Schedule = 10;
  }

  TTimeWindows windows;
  TAccessGroups groups;
  TEmployee employee;
};

TEST_F(AccessTree, TextsImagesAndExpansion) {
  // Images: 0 for an employee with a group, 14 and 13 for a day bit set or clear, 12 and 11 for
  // holiday work allowed or forbidden. Fourteen day bits show as two weeks of Monday to Sunday, so
  // the first interval's bits 1 and 9 mark the first Monday and the second Tuesday.
  const std::string expected =
      "Иванов И. И. [0] +\n"
      "  Зона доступа \"Офис\" [1] +\n"
      "    Зоны доступа (Всего 2) [5] +\n"
      "      Зона доступа \"Вход\" [2]\n"
      "        Временное окно \"Дневное\" [4]\n"
      "          С 9:00:00 по 18:00:00 [6]\n"
      "            Понедельник [14]\n"
      "            Вторник [13]\n"
      "            Среда [13]\n"
      "            Четверг [13]\n"
      "            Пятница [13]\n"
      "            Суббота [13]\n"
      "            Воскресенье [13]\n"
      "            Понедельник [13]\n"
      "            Вторник [14]\n"
      "            Среда [13]\n"
      "            Четверг [13]\n"
      "            Пятница [13]\n"
      "            Суббота [13]\n"
      "            Воскресенье [13]\n"
      "            Работа в праздники разрешена [12]\n"
      "          С 13:30:15 по 14:00:00 [6]\n"
      "            Понедельник [13]\n"
      "            Вторник [14]\n"
      "            Среда [13]\n"
      "            Четверг [13]\n"
      "            Пятница [13]\n"
      "            Суббота [13]\n"
      "            Воскресенье [13]\n"
      "            Понедельник [13]\n"
      "            Вторник [13]\n"
      "            Среда [13]\n"
      "            Четверг [13]\n"
      "            Пятница [13]\n"
      "            Суббота [13]\n"
      "            Воскресенье [13]\n"
      "            Работа в праздники запрещена [11]\n"
      "      Зона доступа \"Склад\" [2]\n";
  EXPECT_EQ(Render(FillAccessTree(groups, &employee, windows)), expected);
}

TEST_F(AccessTree, EmployeeWithoutGroupOrWithoutZones) {
  // No group has ID 11, so the employee gets image 1 and is not expanded. Its one child has empty
  // text and image 5.
  employee.Schedule = 11;
  EXPECT_EQ(Render(FillAccessTree(groups, &employee, windows)),
            "Иванов И. И. [1]\n"
            "   [5]\n");

  // A group with no zones still gets its zone list node, with a count of 0 and no children.
  groups.Add().ID = 11;
  groups.Items(1).Name = "Пустая";
  EXPECT_EQ(Render(FillAccessTree(groups, &employee, windows)),
            "Иванов И. И. [0] +\n"
            "  Зона доступа \"Пустая\" [1] +\n"
            "    Зоны доступа (Всего 0) [5] +\n");
}

TEST_F(AccessTree, NoEmployeeIsAnInvalidArgument) {
  try {
    FillAccessTree(groups, nullptr, windows);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    // The message text is checked exactly.
    EXPECT_STREQ(e.what(), "Не указан сотрудник");
  }
}
