/*
 * Maps picture names and numeric indexes to SVG files under the :/icons/ resource prefix and
 * builds icons, pixmaps and cursors from them. The index tables are function-local statics built
 * on the first call. An index missing from a table, or a kind or cursor id out of range, gives an
 * empty icon or the default cursor.
 */
#include "app/common/Images.h"

#include <QHash>
#include <QString>

namespace app {

namespace {

// For example "help" becomes ":/icons/help.svg"; the view's size is passed along, so the name need
// not end in a null.
QString Path(std::string_view name) {
  return QStringLiteral(":/icons/") + QString::fromUtf8(name.data(), qsizetype(name.size())) +
         QStringLiteral(".svg");
}

// A null name, which the lookups give for an unknown index, yields an empty icon instead of
// loading a file.
QIcon IconOrEmpty(const char* name) { return name ? ResourceIcon(name) : QIcon(); }

}  // namespace

QIcon ResourceIcon(std::string_view name) { return QIcon(Path(name)); }

QPixmap ResourceBitmap(std::string_view name) { return QPixmap(Path(name)); }

QIcon ImageListIcon(int index) {
  static const QHash<int, const char*> names = {{img::kConnect, "connect"},
                                                {img::kDisconnect, "disconnect"},
                                                {img::kHelp, "help"},
                                                {img::kExcel, "excel"},
                                                {img::kOptions, "options"},
                                                {img::kQuit, "quit"},
                                                {img::kText, "text"},
                                                {img::kCascade, "cascade"},
                                                {img::kTileHorizontal, "tile_horizontal"},
                                                {img::kTileVertical, "tile_vertical"},
                                                {img::kEmployee, "employee"},
                                                {img::kPanelHide, "panel_hide"},
                                                {img::kPanelShow, "panel_show"},
                                                {img::kHtml, "html"},
                                                {img::kReasons, "reasons"}};
  return IconOrEmpty(names.value(index, nullptr));
}

QIcon ReportKindIcon(int kind) {
  // Kind 3 loads "report3"; a kind outside 0..7 looks up no file at all.
  if (kind < 0 || kind > 7) return QIcon();
  return ResourceIcon("report" + std::to_string(kind));
}

QIcon AccessTreeIcon(int index) {
  // Indexes 3 and 7 to 10 have no entry, so they give empty icons.
  static const QHash<int, const char*> names = {
      {0, "tree_person"},   {1, "tree_group"},    {2, "tree_zone"},        {4, "tree_window"},
      {5, "tree_zones"},    {6, "tree_interval"}, {11, "tree_holiday_no"}, {12, "tree_holiday_yes"},
      {13, "tree_day_off"}, {14, "tree_day_on"}};
  return IconOrEmpty(names.value(index, nullptr));
}

QCursor CustomCursor(int id) {
  const char* name = id == kHideCursor   ? "HIDE_CURSOR"
                     : id == kShowCursor ? "SHOW_CURSOR"
                                         : nullptr;
  // Any other id gives the default arrow cursor.
  if (!name) return QCursor();
  // Drawn 32 x 32 with the split bar in the middle, which is the hot spot.
  return QCursor(ResourceBitmap(name), 16, 16);
}

}  // namespace app
