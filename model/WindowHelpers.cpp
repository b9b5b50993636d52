/*
 * Builds, for the windows, the text shown when a help file is missing, the name of the interface
 * font, and an employee's access-rights tree. The font look-up reads one setting through an
 * ITextSettingReader and falls back to the default. FillAccessTree walks from the employee to the
 * group, then to its zones, each zone's time window, its intervals, and the day bits of each
 * interval. Each level becomes a child node, with an image index chosen by its kind or by the
 * bit's value.
 */
#include "model/WindowHelpers.h"

#include <stdexcept>

#include "platform/FormatSettings.h"
#include "platform/TextFormat.h"
#include "resources/ModelStrings.h"

namespace model {

std::string HelpFileNotFoundText(const std::string& fileName) {
  return platform::Format(res::kHelpFileNotFound, {fileName});
}

std::string GetInterfaceFontName(const ITextSettingReader& settings) {
  std::optional<std::string> value;
  try {
    value = settings.ReadString(std::string(kInterfaceFontSetting));
  } catch (const std::exception&) {
    // An unreadable setting must not keep a window from opening: use the default font.
    value.reset();
  }
  // The value counts as blank when every byte is at or below the space character; for example "\t
  // " or "" gives the default. Bytes are compared as unsigned char, so multibyte UTF-8 text counts
  // as non-blank.
  if (value) {
    for (unsigned char c : *value) {
      if (c > ' ') return *value;  // as stored, not trimmed
    }
  }
  return std::string(kDefaultInterfaceFont);
}

TAccessTreeNode FillAccessTree(const TAccessGroups& groups, const TEmployee* employee,
                               const TTimeWindows& windows) {
  if (!employee) throw std::invalid_argument(std::string(res::kNoEmployee));

  TAccessTreeNode root{employee->FIO, 0, false, {}};
  // The employee's Schedule field is looked up as a group ID; -1 means no group holds it.
  const int groupIndex = groups.IndexOfID(employee->Schedule);
  // With no group, the group-level decorations go onto the root itself: the root takes image 1 and
  // the empty zone-list child.
  TAccessTreeNode* groupNode = &root;
  if (groupIndex >= 0) {
    root.Children.push_back(
        {platform::Format(res::kTreeZone, {groups.Items(groupIndex).Name}), 0, false, {}});
    // The pointer into root.Children stays valid because the root gets no further children after
    // this push_back.
    groupNode = &root.Children.back();
  }
  groupNode->ImageIndex = 1;
  groupNode->Children.push_back({"", 5, false, {}});
  // The reference stays valid for the same reason: groupNode receives no other child after the
  // zone list.
  TAccessTreeNode& zoneList = groupNode->Children.back();
  // Without a group the zone list keeps empty text and no node is marked expanded.
  if (groupIndex < 0) return root;

  for (const auto& zone : groups.Items(groupIndex).Zones) {
    TAccessTreeNode zoneNode{platform::Format(res::kTreeZone, {zone->Name}), 2, false, {}};
    const int windowIndex = windows.IndexOfID(zone->TimeID);
    // A zone whose window is missing still gets its node, but with no children.
    if (windowIndex >= 0) {
      const TTimeWindow& window = windows.Items(windowIndex);
      TAccessTreeNode windowNode{platform::Format(res::kTreeTimeWindow, {window.Name}), 4, false, {}};
      for (const auto& interval : window) {
        TAccessTreeNode intervalNode{
            platform::Format(res::kTreeInterval, {platform::TimeToStr(interval->Start),
                                                  platform::TimeToStr(interval->Finish)}),
            6, false, {}};
        for (int day = 1; day <= 14; ++day) {
          intervalNode.Children.push_back(
              {std::string(DayNames[day]), interval->Day(day) ? 14 : 13, false, {}});
        }
        const bool holiday = interval->HolidayWork();
        intervalNode.Children.push_back(
            {platform::Format(res::kTreeHolidayWork,
                              {holiday ? res::kHolidayWorkAllowed : res::kHolidayWorkForbidden}),
             holiday ? 12 : 11, false, {}});
        windowNode.Children.push_back(std::move(intervalNode));
      }
      zoneNode.Children.push_back(std::move(windowNode));
    }
    zoneList.Children.push_back(std::move(zoneNode));
  }
  // The count is of zone nodes, one per zone, including zones whose window was not found.
  zoneList.Text = platform::Format(res::kTreeZoneList, {zoneList.Children.size()});

  root.Expanded = true;
  groupNode->Expanded = true;
  zoneList.Expanded = true;
  return root;
}

}  // namespace model
