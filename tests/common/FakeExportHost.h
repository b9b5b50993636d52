#pragma once
// An export host that answers the column chooser and the save dialog as a test says and records
// the boxes, opened files and recent documents, in place of the desktop's dialogs.
#include <optional>
#include <string>
#include <vector>

#include "export/ExportFilters.h"

namespace testcommon {

using exporting::TExportColumn;

struct Box {
  std::string Text;
  std::string Caption;
};

class FakeExportHost : public exporting::IExportHost {
 public:
  std::optional<std::vector<TExportColumn>> ChooseColumns(platform::TDataSet& dataSet) override {
    ++ChooserRuns;
    if (CancelChooser) return std::nullopt;
    if (Columns) return Columns;
    // As the chooser opens: every visible field checked under its label.
    std::vector<TExportColumn> all;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
      if (dataSet.Fields(i).Visible) all.push_back({dataSet.Fields(i).DisplayLabel(), true});
    return all;
  }
  std::optional<std::string> AskSaveFileName(const res::SaveDialogText& dialog) override {
    Dialogs.push_back(&dialog);
    return SaveAs;
  }
  void ShowErrorBox(const std::string& text, const std::string& caption) override {
    Boxes.push_back({text, caption});
  }
  bool OpenDocument(const std::string& path) override {
    Opened.push_back(path);
    return OpenSucceeds;
  }
  void AddRecentDocument(const std::string& path) override { Recent.push_back(path); }
  void ProtocolWarning(const std::string& text) override { Warnings.push_back(text); }

  bool CancelChooser = false;
  std::optional<std::vector<TExportColumn>> Columns;  // unset: all visible fields as they are
  std::optional<std::string> SaveAs;                  // unset: the save dialog is cancelled
  bool OpenSucceeds = true;
  int ChooserRuns = 0;
  std::vector<const res::SaveDialogText*> Dialogs;
  std::vector<Box> Boxes;
  std::vector<std::string> Opened;
  std::vector<std::string> Recent;
  std::vector<std::string> Warnings;
};

}  // namespace testcommon
