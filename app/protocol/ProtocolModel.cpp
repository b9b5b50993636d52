/*
 * Presents the kept protocol lines to a view as a flat list. rowCount reports only the lines
 * announced so far, Publish widens that count with a single row insertion, and Clear empties both
 * the lines and the count inside one model reset. Each row's text is cut to a prefix for display
 * and for the tooltip, while the whole text and the kind are served under their own roles.
 */
#include "app/protocol/ProtocolModel.h"

#include <QIcon>
#include <limits>

#include "app/common/Images.h"
#include "app/protocol/UniformListView.h"
#include "qttext/QtText.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::ToQt;

namespace {

// Kinds 0, 1 and 2 index the three icons in order; any larger kind gets the empty icon.
const QIcon& KindIcon(uint8_t kind) {
  static const QIcon icons[] = {ResourceIcon("protocol_info"), ResourceIcon("protocol_warning"),
                                ResourceIcon("protocol_error")};
  static const QIcon none;
  return kind < std::size(icons) ? icons[kind] : none;
}

}  // namespace

bool TProtocolModel::Publish() {
  // An item model counts its rows in an int; lines past that are kept and saved, not shown.
  const int kept = static_cast<int>(
      std::min<size_t>(lines_.Count(), static_cast<size_t>(std::numeric_limits<int>::max())));
  // Nothing kept since the last call, or the int cap already reached: no insert is signalled.
  if (kept == shown_) return false;
  // Example: with 3 rows shown and 5 lines kept, rows 3 to 4 are inserted.
  beginInsertRows(QModelIndex(), shown_, kept - 1);
  shown_ = kept;
  endInsertRows();
  return true;
}

void TProtocolModel::Clear() {
  beginResetModel();
  lines_.Clear();
  shown_ = 0;
  endResetModel();
}

int TProtocolModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

QVariant TProtocolModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const auto line = static_cast<size_t>(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return LineText(line, kShownChars);
    case Qt::ToolTipRole:
      return LineText(line, kTipChars);
    case TUniformListView::kWholeTextRole:
      return ToQt(lines_.Text(line));
    case Qt::DecorationRole:
      return KindIcon(lines_.Kind(line));
    case kKindRole:
      return lines_.Kind(line);
    default:
      return {};
  }
}

QString TProtocolModel::LineText(size_t line, size_t maxChars) const {
  bool cut = false;
  QString text = ToQt(lines_.Prefix(line, maxChars, cut));
  // The ellipsis marks that Prefix found characters past maxChars.
  if (cut) text += QChar(0x2026);
  return text;
}

QVariant TProtocolModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return ToQt(res::kProtocolColumn);
  return QAbstractListModel::headerData(section, orientation, role);
}

}  // namespace app
