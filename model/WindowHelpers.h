#pragma once
// What the windows share that the domain model computes for them: the text of a missing help
// page, the interface font, and the access-rights tree of an employee (the windows draw it).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/DataInterface.h"

namespace model {

// The text of the box shown when the help file (or topic page) of that name is missing.
std::string HelpFileNotFoundText(const std::string& fileName);

// Reads named text values of the program's settings.
class ITextSettingReader {
 public:
  virtual ~ITextSettingReader() = default;
  // The text value of that name; nullopt when the store, the value or a text of it is missing.
  virtual std::optional<std::string> ReadString(const std::string& name) const = 0;
};

inline constexpr std::string_view kDefaultInterfaceFont = "Microsoft Sans Serif";
inline constexpr std::string_view kInterfaceFontSetting = "Интерфейс:ШрифтИнтерфейса";
// The font of the program's windows: the setting as stored when it is not blank, else the default.
std::string GetInterfaceFontName(const ITextSettingReader& settings);

// A node of the access-rights tree of an employee; the windows show it with their image list
// (each node's selected image equals its image).
struct TAccessTreeNode {
  std::string Text;
  int ImageIndex = 0;
  bool Expanded = false;
  std::vector<TAccessTreeNode> Children;
};
// The employee's access rights: group, zones, their time windows, intervals and day bits. No
// employee throws std::invalid_argument("Не указан сотрудник").
TAccessTreeNode FillAccessTree(const TAccessGroups& groups, const TEmployee* employee,
                               const TTimeWindows& windows);

}  // namespace model
