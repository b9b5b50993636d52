#pragma once
// The export column chooser: one checked entry per visible field of the table, its caption the
// header to export (editable in place, F2 starts editing), the field's label beside it for
// reference. OK with nothing checked says so and keeps the dialog open.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "export/ExportFilters.h"

class QPushButton;
class QToolButton;
class QTreeWidget;

namespace exporting {

class TDialogExport : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kDesignedWidth = 385;
  static constexpr int kColumnWidth = 170;

  explicit TDialogExport(QWidget* parent = nullptr);

  // One checked entry per visible field, in field order; the columns widen to the longest label.
  void FillFields(const platform::TDataSet& dataSet);
  // The entries as the user left them.
  std::vector<TExportColumn> Columns() const;

  void OKButtonClick();
  void DeSelectAllButtonClick();
  void SelectAllButtonClick();
  void InvertButtonClick();

  // Shows the box of an OK with nothing checked; a plain message box unless set.
  std::function<void(const std::string& text, const std::string& caption)> ShowBox;

  QTreeWidget* FieldsList;
  QPushButton* OKButton;
  QPushButton* CancelButton;
  QToolButton* DeSelectAllButton;
  QToolButton* SelectAllButton;
  QToolButton* InvertButton;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FieldsListKeyUp(QKeyEvent* event);
  void FitColumns();
  void SetChecks(const std::function<bool(bool)>& rule);
};

}  // namespace exporting
