// Qt's own windows and menus speak the program's language once the program has started, whatever
// the user's locale: the export's save dialog, the question it asks before overwriting a file, and
// the edit menu of an input field.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "app/mainwindow/FormMainUnit.h"
#include "app/mainwindow/Startup.h"
#include "app/paramspanel/ParamsPanel.h"
#include "export/ExportHost.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ModalAnswer.h"
#include "tests/app/WindowProbes.h"

namespace app {
namespace {

QStringList ButtonTexts(const QWidget& w) {
  QStringList texts;
  for (const QPushButton* b : w.findChildren<QPushButton*>())
    if (b->isVisible()) texts << b->text();
  return texts;
}

QStringList LabelTexts(const QWidget& w) {
  QStringList texts;
  for (const QLabel* l : w.findChildren<QLabel*>())
    if (l->isVisible() && !l->text().isEmpty()) texts << l->text();
  return texts;
}

using QtTranslations = CleanSettingsTest;

TEST_F(QtTranslations, TheExportSaveDialogItsOverwriteQuestionAndEditMenusAreRussian) {
  const std::unique_ptr<TFormZentrixMain> w = StartProgram();
  QTemporaryDir dir;
  const QString existing = dir.filePath(QStringLiteral("report.txt"));
  {
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  QString title, question;
  QStringList buttons, labels, answers;
  ModalAnswer<QFileDialog> save([&](QFileDialog& dialog) {
    ASSERT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog) ||
                dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        << "the offscreen platform has only Qt's own dialog";
    title = dialog.windowTitle();
    buttons = ButtonTexts(dialog);
    labels = LabelTexts(dialog);
    // A file that exists: the dialog asks before overwriting it; "No" keeps the dialog open.
    dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(existing);
    ModalAnswer<QMessageBox> overwrite([&](QMessageBox& box) {
      question = box.text();
      for (const QAbstractButton* b : box.buttons()) answers << b->text();
      box.button(QMessageBox::No)->click();
    });
    QMetaObject::invokeMethod(&dialog, "accept");
    EXPECT_TRUE(overwrite.Answered());
    dialog.reject();
  });
  exporting::TQtExportHost host(w.get());
  EXPECT_EQ(host.AskSaveFileName(res::kSaveText), std::nullopt);
  ASSERT_TRUE(save.Answered());

  EXPECT_EQ(title.toStdString(), "Сохранить как");
  EXPECT_TRUE(buttons.contains(QStringLiteral("&Сохранить"))) << buttons.join('|').toStdString();
  EXPECT_TRUE(buttons.contains(QStringLiteral("Отмена"))) << buttons.join('|').toStdString();
  EXPECT_TRUE(labels.contains(QStringLiteral("&Имя файла:"))) << labels.join('|').toStdString();
  EXPECT_EQ(question.toStdString(), "report.txt уже существует.\nЗаменить его?");
  EXPECT_EQ(answers.join('|').toStdString(), "&Да|&Нет");

  // The edit menu of a threshold field.
  const std::unique_ptr<QMenu> menu(OverTime(w->ParamsPanel())->createStandardContextMenu());
  QStringList items;
  for (const QAction* a : menu->actions())
    if (!a->isSeparator()) items << a->text().section(QLatin1Char('\t'), 0, 0);
  EXPECT_EQ(items.join('|').toStdString(),
            "&Отменить действие|&Повторить действие|&Вырезать|&Копировать|В&ставить|Удалить|"
            "Выделить всё");
}

}  // namespace
}  // namespace app
