#pragma once
// The protocol's lines as an item model: one column, the text with the icon of its kind. Lines
// are kept as they come; the model announces them to its view in one insert when Publish is
// called, so a view lays out and scrolls once per painting, not once per line.
#include <QAbstractListModel>
#include <cstdint>
#include <string_view>

#include "app/protocol/ProtocolLines.h"

namespace app {

class TProtocolModel : public QAbstractListModel {
  Q_OBJECT
 public:
  static constexpr int kKindRole = Qt::UserRole;
  // What a row shows of a line: more characters than a row of any screen holds, so a longer line
  // costs a painting no more than a row can show; such a line is cut there with "…". Its tooltip
  // shows it up to kTipChars; the saved file and a copy hold it whole.
  static constexpr size_t kShownChars = 2000;
  static constexpr size_t kTipChars = 4000;

  explicit TProtocolModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  // Keeps a line; the view learns of it at the next Publish.
  void Add(uint8_t kind, std::string_view text) { lines_.Add(kind, text); }
  // Announces the lines kept since the last call; false when there were none.
  bool Publish();
  void Clear();

  // Every line kept, announced or not.
  const TProtocolLines& Lines() const { return lines_; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  // The line's first maxChars characters, with "…" when there are more.
  QString LineText(size_t line, size_t maxChars) const;

  TProtocolLines lines_;
  int shown_ = 0;  // lines announced to the views
};

}  // namespace app
