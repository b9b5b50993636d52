// The column chooser, the save dialog's set-up and the desktop's recent-documents list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>

#include "ExportTestSupport.h"
#include "common/FileSizeLimit.h"
#include "export/DialogExportFilter.h"
#include "export/ExportHost.h"
#include "export/RecentDocuments.h"
#include "resources/ReportStrings.h"
#include "tests/app/TextFit.h"

namespace exporttest {
namespace {

using exporting::TDialogExport;

// Delivers the event synchronously, so the widget has handled the key before the call returns and
// the test can check its effect without running an event loop.
void SendKey(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent event(type, key, mods);
  QCoreApplication::sendEvent(w, &event);
}

// Each test gets a report table of four fields with the ID hidden and the other three labelled,
// and a dialog filled from it; message boxes are collected in boxes instead of shown, so a test
// can count them and read their text and caption.
class DialogExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testcommon::LoadRows(*window.Table,
                         {{"ID", platform::ftInteger},
                          {"EMPLOYEE", platform::ftString, 40},
                          {"TIMENUMBER", platform::ftInteger},
                          {"FIRM", platform::ftString, 40}},
                         {});
    // Hidden, so the list offers three entries, not four.
    window.Table->FieldByName("ID").Visible = false;
    window.Table->FieldByName("EMPLOYEE").SetDisplayLabel("Сотрудник");
    window.Table->FieldByName("TIMENUMBER").SetDisplayLabel("Таб. №");
    window.Table->FieldByName("FIRM").SetDisplayLabel("Фирма");
    dialog.ShowBox = [this](const std::string& text, const std::string& caption) {
      boxes.push_back({text, caption});
    };
    // Runs after the visibility and labels are set, because the list entries and their texts are
    // checked against these values.
    dialog.FillFields(*window.Table);
  }
  // One flag per entry of the list, in list order, as the dialog reports its columns.
  std::vector<bool> Checks() const {
    std::vector<bool> checks;
    for (const exporting::TExportColumn& c : dialog.Columns()) checks.push_back(c.Checked);
    return checks;
  }

  testcommon::FakeReportData window;
  TDialogExport dialog;
  std::vector<Box> boxes;
};

TEST_F(DialogExportTest, OffersTheVisibleFieldsCheckedUnderTheirLabels) {
  // Each entry starts with the same text in both columns: column 0 is the header the user may
  // edit, column 1 the field's label.
  ASSERT_EQ(dialog.FieldsList->topLevelItemCount(), 3);  // the hidden ID is not offered
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(dialog.FieldsList->topLevelItem(i)->text(0),
              dialog.FieldsList->topLevelItem(i)->text(1));
  EXPECT_EQ(dialog.FieldsList->topLevelItem(0)->text(1), QStringLiteral("Сотрудник"));
  EXPECT_EQ(dialog.FieldsList->topLevelItem(2)->text(1), QStringLiteral("Фирма"));
  EXPECT_EQ(Checks(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Настройка эскпорта"));
  EXPECT_EQ(dialog.FieldsList->headerItem()->text(0), QStringLiteral("Заголовок в отчете"));
  EXPECT_EQ(dialog.FieldsList->headerItem()->text(1), QStringLiteral("Поле в таблице"));
  EXPECT_EQ(dialog.FieldsList->columnWidth(0), TDialogExport::kColumnWidth);
  EXPECT_EQ(dialog.FieldsList->columnWidth(1), TDialogExport::kColumnWidth);

  // Filling again starts over.
  dialog.FillFields(*window.Table);
  // Still three, not six: the second fill replaces the entries instead of adding to them.
  EXPECT_EQ(dialog.FieldsList->topLevelItemCount(), 3);
}

// Thirty-six columns make the list taller than its view, so a vertical scroll bar takes part of
// the width that the two columns must share.
TEST(DialogExportFitTest, TheListShowsTheLongestTitleWholeBesideItsScrollBar) {
  // A report's own long titles among a time sheet's worth of columns, so that the list scrolls.
  testcommon::FakeReportData window;
  std::vector<testcommon::ColumnDef> columns;
  for (int d = 1; d <= 36; ++d) columns.push_back({"DAY" + std::to_string(d), platform::ftString, 10});
  testcommon::LoadRows(*window.Table, columns, {});
  window.Table->FieldByName("DAY3").SetDisplayLabel(std::string(res::kDayRundownTitle));
  window.Table->FieldByName("DAY30").SetDisplayLabel(std::string(res::kMatutinalOvertimeTitle));
  TDialogExport dialog;
  dialog.FillFields(*window.Table);
  dialog.show();
  // Lets the shown dialog lay itself out before widths are measured.
  QCoreApplication::processEvents();

  const QTreeWidget* list = dialog.FieldsList;
  EXPECT_GE(dialog.width(), TDialogExport::kDesignedWidth);
  // Every entry, both columns, and the titles above them read whole ...
  const std::vector<std::string> cut = app::CutTexts(dialog, list->topLevelItemCount());
  EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
  // ... with no need to scroll sideways.
  EXPECT_LE(list->columnWidth(0) + list->columnWidth(1), list->viewport()->width());
}

TEST_F(DialogExportTest, SelectNoneAllAndInvert) {
  // The checks are now {true, false, true}; inverting them gives {false, true, false}.
  dialog.FieldsList->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  dialog.InvertButton->click();
  EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false}));
  dialog.DeSelectAllButton->click();
  EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
  dialog.SelectAllButton->click();
  EXPECT_EQ(Checks(), (std::vector<bool>{true, true, true}));
}

TEST_F(DialogExportTest, OkWithNothingCheckedSaysSoAndStaysOpen) {
  // The dialog is opened so that its visibility after OK shows whether OK closed it.
  dialog.open();
  dialog.DeSelectAllButton->click();
  dialog.OKButton->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Не выбрана ни одно поле для экспорта");
  EXPECT_EQ(boxes[0].Caption, "Экспорт");
  EXPECT_TRUE(dialog.isVisible());

  // One column checked again: OK closes the dialog with OK.
  dialog.FieldsList->topLevelItem(2)->setCheckState(0, Qt::Checked);
  dialog.OKButton->click();
  // No new box: with a column checked, OK closes the dialog without a message.
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  // Reopened to check that Cancel ends it as Rejected.
  dialog.open();
  dialog.CancelButton->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(DialogExportTest, F2ReleasedEditsTheSelectedHeader) {
  dialog.show();
  QTreeWidget* list = dialog.FieldsList;
  // F2 edits the current item, so the list needs focus and a current row first.
  list->setFocus();
  list->setCurrentItem(list->topLevelItem(1));

  // With a modifier held nothing happens.
  SendKey(list, QEvent::KeyRelease, Qt::Key_F2, Qt::ShiftModifier);
  EXPECT_EQ(list->viewport()->findChild<QLineEdit*>(), nullptr);

  // The key's release, not its press, opens the editor on column 0 of the current row.
  SendKey(list, QEvent::KeyRelease, Qt::Key_F2);
  auto* editor = list->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(list->indexWidget(list->currentIndex()), editor);
  EXPECT_EQ(editor->text(), QStringLiteral("Таб. №"));
  editor->setText(QStringLiteral("Номер"));
  SendKey(editor, QEvent::KeyPress, Qt::Key_Return);
  // Return alone does not change the entry; the text is applied only once queued events have run.
  QCoreApplication::processEvents();  // the view commits the edit from its queue

  const std::vector<exporting::TExportColumn> columns = dialog.Columns();
  ASSERT_EQ(columns.size(), 3u);
  // The edited header replaces the label in the exported column, and the column stays checked.
  EXPECT_EQ(columns[1].Header, "Номер");
  EXPECT_TRUE(columns[1].Checked);
  // The field column keeps the field's label for reference.
  EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Таб. №"));
}

// ---------------------------------------------------------------------------------------------
// Save dialog

TEST(SaveDialogTest, NameFiltersShowEachPatternOnce) {
  EXPECT_EQ(
      exporting::NameFilters(res::kSaveText.Filter),
      (QStringList{QStringLiteral("Текстовые файлы (*.txt)"), QStringLiteral("Все файлы (*.*)")}));
  EXPECT_EQ(exporting::NameFilters(res::kSaveHtml.Filter),
            (QStringList{QStringLiteral("ФАйлы HTML (*.htm)"), QStringLiteral("Все файлы (*.*)")}));
}

TEST(SaveDialogTest, StartsInTheDocumentsFolderWithTheProposedName) {
  // The test removes and recreates the documents folder, so it relies on a location that belongs
  // to the test environment.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  ASSERT_FALSE(documents.isEmpty());
  // Without a documents folder the dialog starts at home.
  QDir(documents).removeRecursively();
  // With no documents folder, the home folder takes its place.
  EXPECT_EQ(exporting::DocumentsFolder(), QDir::homePath());
  ASSERT_TRUE(QDir().mkpath(documents));
  EXPECT_EQ(exporting::DocumentsFolder(), documents);

  QFileDialog dialog;
  // Qt's own dialog is used, so the directory, suffix and selected file set by ConfigureSaveDialog
  // can be read back.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  exporting::ConfigureSaveDialog(dialog, res::kSaveHtml);
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(QDir(dialog.directory()).absolutePath(), QDir(documents).absolutePath());
  EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("htm"));
  // The overwrite confirmation is left on, so an existing file is not replaced without the user
  // being asked.
  EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(dialog.nameFilters().size(), 2);
  ASSERT_EQ(dialog.selectedFiles().size(), 1);
  // The proposed name is joined to the documents folder.
  EXPECT_EQ(dialog.selectedFiles()[0], documents + QStringLiteral("/Report.htm"));
}

// ---------------------------------------------------------------------------------------------
// Recent documents

struct RecentEntry {
  // As written in the bookmark's href attribute, a URL.
  QString Href;
  QString MimeType;
  // Sum of the count attributes of every application element of the bookmark.
  int Count = 0;
};

// A list that cannot be opened reads as empty, with no failure; one that does not parse also
// records a test failure.
std::vector<RecentEntry> ReadRecent(const QString& file) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return {};
  QDomDocument doc;
  // Namespace processing is on, which the namespaced lookups below need.
  if (!doc.setContent(&in, true)) {
    ADD_FAILURE() << "the list does not parse";
    return {};
  }
  const QString bookmarkNs =
      QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
  const QString mimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
  std::vector<RecentEntry> entries;
  const QDomNodeList bookmarks =
      doc.documentElement().elementsByTagName(QStringLiteral("bookmark"));
  for (int i = 0; i < bookmarks.size(); ++i) {
    const QDomElement b = bookmarks.at(i).toElement();
    RecentEntry e;
    e.Href = b.attribute(QStringLiteral("href"));
    // Only the first mime-type element is read; without one the type comes out empty.
    e.MimeType = b.elementsByTagNameNS(mimeNs, QStringLiteral("mime-type"))
                     .at(0)
                     .toElement()
                     .attribute(QStringLiteral("type"));
    const QDomNodeList apps = b.elementsByTagNameNS(bookmarkNs, QStringLiteral("application"));
    for (int a = 0; a < apps.size(); ++a)
      e.Count += apps.at(a).toElement().attribute(QStringLiteral("count")).toInt();
    entries.push_back(e);
  }
  return entries;
}

TEST(RecentDocumentsTest, AddsOnceAndCountsEachUse) {
  TempDir dir;
  // Neither the data folder nor the report file exists; adding must still succeed, so the list's
  // folder is made on the way.
  const QString list = QString::fromStdString(dir.File("data/recently-used.xbel"));
  const QString report = QString::fromStdString(dir.File("отчёт 1.htm"));
  ASSERT_TRUE(exporting::AddRecentlyUsed(report, list));
  // The same document added twice gives one entry with its count raised to 2.
  ASSERT_TRUE(exporting::AddRecentlyUsed(report, list));
  const std::vector<RecentEntry> entries = ReadRecent(list);
  ASSERT_EQ(entries.size(), 1u);
  // The Cyrillic letters and the space of the file name appear percent-encoded in the href.
  EXPECT_EQ(entries[0].Href, QUrl::fromLocalFile(report).toString(QUrl::FullyEncoded));
  EXPECT_EQ(entries[0].MimeType, QStringLiteral("text/html"));
  EXPECT_EQ(entries[0].Count, 2);
}

TEST(RecentDocumentsTest, KeepsOtherProgramsEntriesAndLeavesADamagedListAlone) {
  TempDir dir;
  const QString list = QString::fromStdString(dir.File("recently-used.xbel"));
  {
    QFile out(list);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Another program's entry with a use count of 3, which must survive unchanged and stay first.
    out.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xbel version=\"1.0\" "
        "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
        "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "<bookmark href=\"file:///home/u/other.odt\" added=\"2024-01-01T00:00:00Z\" "
        "modified=\"2024-01-01T00:00:00Z\" visited=\"2024-01-01T00:00:00Z\"><info><metadata "
        "owner=\"http://freedesktop.org\"><mime:mime-type "
        "type=\"application/vnd.oasis.opendocument.text\"/><bookmark:applications>"
        "<bookmark:application name=\"writer\" exec=\"'writer %u'\" "
        "modified=\"2024-01-01T00:00:00Z\" count=\"3\"/></bookmark:applications></metadata></info>"
        "</bookmark>\n</xbel>\n");
  }
  ASSERT_TRUE(exporting::AddRecentlyUsed(QString::fromStdString(dir.File("report.txt")), list));
  const std::vector<RecentEntry> entries = ReadRecent(list);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Href, QStringLiteral("file:///home/u/other.odt"));
  EXPECT_EQ(entries[0].Count, 3);
  // The new entry comes after the existing one; its type follows from the .txt extension.
  EXPECT_EQ(entries[1].MimeType, QStringLiteral("text/plain"));

  // Cut off mid-attribute, so the list is not valid XML.
  const QByteArray damaged = "<xbel version=\"1.0\"><bookmark href=";
  {
    QFile out(list);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(damaged);
  }
  // A list that does not parse is refused rather than replaced, and its bytes stay exactly as they
  // were.
  EXPECT_FALSE(exporting::AddRecentlyUsed(QString::fromStdString(dir.File("report.txt")), list));
  QFile in(list);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), damaged);
}

// A full disk while the list is written (here a file-size limit): nothing is recorded and the
// desktop's list keeps every byte it had.
TEST(RecentDocumentsTest, AListThatCannotBeWrittenWholeKeepsItsBytes) {
  TempDir dir;
  const QString list = QString::fromStdString(dir.File("recently-used.xbel"));
  // Twenty entries grow the list past the 4096 bytes of the limit below, so writing it back cannot
  // succeed.
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(exporting::AddRecentlyUsed(
        QString::fromStdString(dir.File("report " + std::to_string(i) + ".txt")), list));
  QFile in(list);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray before = in.readAll();
  in.close();
  ASSERT_GT(before.size(), 4096);
  {
    // Only calls made while this guard exists are affected; the checks below run after it is gone.
    const testcommon::FileSizeLimit limit(4096);
    EXPECT_FALSE(exporting::AddRecentlyUsed(QString::fromStdString(dir.File("new.txt")), list));
  }
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  EXPECT_EQ(in.readAll(), before);
  // One entry, the list itself: a failed write leaves no temporary file beside it.
  EXPECT_EQ(QDir(QString::fromStdString(dir.Path().string()))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .size(),
            1);
}

}  // namespace
}  // namespace exporttest
