#pragma once
// The program's pictures, drawn for it (SVG) and compiled in with the Qt resource system.
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <string_view>

namespace app {

// A named picture of the program ("MAINICON", "SHOW", "HIDE", "SHOW_SELECTED", "HIDE_SELECTED",
// "FULLON", "FULLOFF", ...).
QIcon ResourceIcon(std::string_view name);
// The named picture at its drawn size.
QPixmap ResourceBitmap(std::string_view name);

// The main window's image list, by index; an index without a picture gives an empty icon.
QIcon ImageListIcon(int index);
// The picture of a report kind 0..7.
QIcon ReportKindIcon(int kind);
// The images of an access-rights tree (the numbering of the domain's FillAccessTree).
QIcon AccessTreeIcon(int index);

// The cursors registered at start-up: 1 the hide cursor, 2 the show cursor.
inline constexpr int kHideCursor = 1;
inline constexpr int kShowCursor = 2;
QCursor CustomCursor(int id);

// Image indexes of the actions in the main window's image list.
namespace img {
inline constexpr int kConnect = 2, kDisconnect = 3, kHelp = 4, kExcel = 7, kOptions = 8, kQuit = 9,
                     kText = 10, kCascade = 15, kTileHorizontal = 16, kTileVertical = 17,
                     kEmployee = 18, kPanelHide = 23, kPanelShow = 24, kHtml = 25, kReasons = 27;
}

}  // namespace app
