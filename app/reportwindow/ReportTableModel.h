#pragma once
// The item model of a report window's grid over the result table. One column per field of the
// table (the view hides the invisible ones), one row per row the table shows under its filter.
// It follows the table through the dataset's observer interface and keeps the rows it has shown, so that painting a screen costs a few dozen row reads however long the
// table is, and the row count of a filtered table is known without walking it again.
//
// The table is read only when it is open, in browse state and its controls are enabled: while a
// report fills it (controls disabled) or a row is being edited, the model keeps showing what it
// had, as a data-aware grid does.
#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/reportwindow/WidestTexts.h"
#include "platform/DataSet.h"
#include "reports/ReportContract.h"

namespace app {

QColor ToQColor(reports::TColor color);

class TReportTableModel : public QAbstractTableModel, public platform::IDataSetObserver {
  Q_OBJECT
 public:
  // Rows read from the table at a time, and rows kept.
  static constexpr int kBlockRows = 64;
  static constexpr size_t kCachedRows = 4096;

  explicit TReportTableModel(QObject* parent = nullptr);
  ~TReportTableModel() override;

  // The model shares the table: it stays alive as long as the model shows it.
  void SetDataSet(std::shared_ptr<platform::TDataSet> dataSet);
  const std::shared_ptr<platform::TDataSet>& DataSet() const { return dataSet_; }

  // Background and font colour of the columns named by the looks (the first field whose name
  // equals the look's exactly); such columns also centre their titles. Looks without a column
  // are ignored.
  void SetColumnLooks(const reports::TReportColumnVisualInfoList& looks);
  // The report kind's cell-colour rule; nullptr for none.
  void SetCellColorHandler(reports::TGetCellColor handler);

  // Cells also answer kSortKeyRole with their value as a sort layer compares it (numbers, dates
  // and times as numbers, the rest as text; nothing for a null value). Off by default: report
  // tables are not sorted.
  static constexpr int kSortKeyRole = Qt::UserRole + 1;
  void SetSortKeys(bool on);

  // The column of the first field named exactly so; -1 when there is none.
  int ColumnOfField(const std::string& fieldName) const;
  platform::TField* FieldOfColumn(int column) const;
  // The table row (bookmark) shown in a model row.
  int32_t TableRow(int row) const;

  // The few widest texts of a column among every row the table has held (see TWidestTexts),
  // widths counted in the font given here; the application's font until one is given.
  const std::vector<TWidestText>& WidestTexts(int column) const;
  void SetMeasureFont(const QFont& font);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The dataset's notices.
  void DataSetReset(platform::TDataSet&) override;
  void RowAdded(platform::TDataSet&, int32_t row) override;
  void RowChanged(platform::TDataSet&, int32_t row) override;
  void RowDeleted(platform::TDataSet&, int32_t row) override;
  void ControlsDisabled(platform::TDataSet&) override;
  void ControlsEnabled(platform::TDataSet&) override;
  void RowPosted(platform::TDataSet&) override;

 private:
  struct Cell {
    QString Text;
    QVariant Key;       // kept only while sort keys are on
    QColor Font;        // invalid: the view's normal colour
    QColor Background;  // likewise
  };
  using Row = std::vector<Cell>;
  struct ColumnLook {
    bool Set = false;
    reports::TColor Color;
    reports::TColor FontColor;
  };

  static QVariant SortKey(const platform::TField& field);
  // Whether the table may be read now.
  bool Readable() const;
  // The rows the table shows now: their count, and their table rows when filtered.
  void ReadRows(int& count, std::vector<int32_t>& rows) const;
  // Takes the table's present rows (and its fields when they changed) into the model: a reset,
  // or only a repaint when the same rows stand in the same places.
  void Rebuild();
  // A rebuild on the next turn of the event loop, for changes the model cannot place while the
  // table is in the middle of an edit.
  void ScheduleRebuild();
  void ResolveLooks();
  // The cells of a model row: kept ones, or read with the rows around it when the table may be
  // read; null otherwise.
  const Row* CachedRow(int row) const;
  void ReadRow(int32_t tableRow, Row& cells) const;
  // The table row to read for a model row now; -1 for the row the table has just removed.
  int32_t ReadableTableRow(int row) const;
  // Kept rows follow a row the table inserted (delta 1) or removed (delta -1) at tableRow.
  void ShiftCache(int32_t tableRow, int delta);
  void DropCache() const;
  // The widest texts taken anew from every row the table has, when its fields are not those the
  // kept texts came from (a table that had rows before the model saw it, or was opened again).
  void GatherWidestTexts();
  // The fields' texts of the row the table stands on.
  void TakeWidestTexts(platform::TDataSet& table);

  std::shared_ptr<platform::TDataSet> dataSet_;
  uint64_t fieldsGeneration_ = 0;
  int columns_ = 0;
  int count_ = 0;
  bool mapped_ = false;  // filtered: rows_ holds the table row of each model row
  std::vector<int32_t> rows_;
  // While views hear of a removal, the table has already lost this row.
  int32_t removing_ = -1;
  bool rebuildPending_ = false;  // a change waits for the table to settle
  bool rebuildQueued_ = false;
  reports::TReportColumnVisualInfoList looks_;
  std::vector<ColumnLook> columnLooks_;
  reports::TGetCellColor cellColor_ = nullptr;
  bool sortKeys_ = false;
  // Cells read, by table row.
  mutable std::unordered_map<int32_t, Row> cache_;
  mutable int32_t maxCachedRow_ = -1;
  TCharAdvances advances_;
  TWidestTexts widest_;
  uint64_t widestGeneration_ = 0;  // the fields the kept texts belong to
};

}  // namespace app
