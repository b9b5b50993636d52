// The protocol: the level filter, the window made on first use along the bottom of the MDI area,
// lines that come faster than the eye or after a slow painting, a line of millions of characters,
// the tooltip and the copy of a line wider than the view, a new window after closing, clearing,
// and the saved file.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QHelpEvent>
#include <QMdiArea>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/common/PaintPace.h"
#include "app/mainwindow/ChildWindows.h"
#include "app/mainwindow/FormMainUnit.h"
#include "app/protocol/FormLogger.h"
#include "app/protocol/ProtocolModel.h"
#include "app/protocol/ProtocolRouter.h"
#include "app/protocol/UniformListView.h"
#include "common/FileSizeLimit.h"
#include "platform/Cp1251.h"
#include "platform/TextFormat.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/WindowProbes.h"

namespace app {
namespace {

class ProtocolWindow : public CleanSettingsTest {
 protected:
  void SetUp() override {
    CleanSettingsTest::SetUp();
    w = std::make_unique<TFormZentrixMain>();
    w->resize(800, 600);
    w->show();
    ProcessPending();
  }
  int64_t now = 0;  // the window's clock, when a test moves it by hand
  std::unique_ptr<TFormZentrixMain> w;
};

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// How long a text a view's rows hand to the delegate to lay out.
class LayoutRecorder : public QStyledItemDelegate {
 public:
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    longest = std::max(longest, o.text.size());
    QStyledItemDelegate::paint(painter, option, index);
  }
  mutable qsizetype longest = 0;
};

// The tooltip's text as the user reads it, its line breaks taken out; empty when none is shown.
QString ShownTip() {
  if (!QToolTip::isVisible()) return {};
  QTextDocument doc;
  doc.setHtml(QToolTip::text());
  return doc.toPlainText().remove(QLatin1Char('\n'));
}

QWidget* TipLabel() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == QLatin1String("qtooltip_label") && top->isVisible()) return top;
  return nullptr;
}

// Rests the pointer on a row of the view, as a user does to see its tooltip.
QString TipOfRow(TUniformListView* view, int row) {
  const QRect rect = view->visualRect(view->model()->index(row, 0));
  QHelpEvent help(QEvent::ToolTip, rect.center(), view->viewport()->mapToGlobal(rect.center()));
  QApplication::sendEvent(view->viewport(), &help);
  return ShownTip();
}

TEST_F(ProtocolWindow, TheLevelDropsMessagesBeforeAWindowIsMade) {
  w->ProgramParams().SetMessagesLevel(2);
  w->Protocol().AddMessage(mkInformation, "сведения");
  w->Protocol().AddMessage(mkWarning, "предупреждение");
  EXPECT_EQ(w->Protocol().ProtocolWindow(), nullptr);
  w->Protocol().AddMessage(mkError, "ошибка");
  TFormProtocol* protocol = w->Protocol().ProtocolWindow();
  ASSERT_NE(protocol, nullptr);
  ASSERT_EQ(protocol->LineCount(), 1);
  EXPECT_EQ(LineText(protocol, 0), "ошибка");
  EXPECT_EQ(LineKind(protocol, 0), mkError);
  EXPECT_TRUE(w->Children().List().contains(protocol));
  EXPECT_EQ(protocol->windowTitle().toStdString(), "Протокол");
  const QRect area = w->MdiArea()->viewport()->rect();
  EXPECT_EQ(protocol->geometry(), QRect(0, area.height() - 150, area.width(), 150));
  EXPECT_FALSE(protocol->SaveLogPopUpMenuItem->isVisible()) << "saving is offered nowhere";
}

TEST_F(ProtocolWindow, LinesFasterThanTheEyeKeepEveryLineAndShowTogetherScrolledToTheLast) {
  w->Protocol().AddMessage(mkInformation, "первая");
  TFormProtocol* protocol = w->Protocol().ProtocolWindow();
  ASSERT_NE(protocol, nullptr);
  EXPECT_EQ(protocol->Model()->rowCount(), 1) << "the first line shows at once";
  // A report logging at full speed: the window's clock stands still.
  protocol->Pace().SetClock([] { return int64_t{0}; });
  QSignalSpy inserted(protocol->Model(), &QAbstractItemModel::rowsInserted);
  for (int i = 1; i < 1000; ++i) w->Protocol().AddMessage(mkWarning, "строка " + std::to_string(i));
  EXPECT_EQ(protocol->LineCount(), 1000) << "every line is kept";
  EXPECT_EQ(LineText(protocol, 999), "строка 999");
  EXPECT_EQ(protocol->Model()->rowCount(), 1) << "but shown at the next painting";
  // The next painting comes when the program next looks at its events.
  ASSERT_TRUE(WaitFor([&] { return protocol->Model()->rowCount() == 1000; }));
  EXPECT_EQ(inserted.size(), 1) << "in one insert";
  TUniformListView* view = protocol->LogView;
  EXPECT_EQ(view->FirstVisibleRow() + view->VisibleRows(), 1000) << "scrolled to the last line";
}

// Three lines in view: one of 20 million characters, one wider than the view, one that fits.
class LongProtocolLines : public ProtocolWindow {
 protected:
  void SetUp() override {
    ProtocolWindow::SetUp();
    // A server's answer with a dump of its bytes: a word far wider than the screen, then words.
    huge = "Ответ сервера: ";
    for (int i = 0; i < 500; ++i) huge += "0123456789abcdef";
    while (huge.size() < 20'000'000) huge += " длинный текст ответа сервера";
    w->Protocol().AddMessage(mkError, huge);
    w->Protocol().AddMessage(mkWarning, wide);
    w->Protocol().AddMessage(mkInformation, narrow);
    protocol = w->Protocol().ProtocolWindow();
    ASSERT_NE(protocol, nullptr);
    ASSERT_TRUE(WaitFor([&] { return protocol->Model()->rowCount() == 3; }));
    view = protocol->LogView;
    view->scrollToTop();
    ASSERT_EQ(view->FirstVisibleRow(), 0);
    ASSERT_GE(view->VisibleRows(), 3);
  }

  std::string huge;
  // A text that would read as markup.
  const std::string wide =
      "Файл настроек \"/home/user/.config/Durvane/<b>Учёт</b> рабочего времени.json\" "
      "повреждён, поэтому программа начала работу с настройками по умолчанию: имя сервера, "
      "положение окна и параметры расчёта нужно задать заново.";
  const std::string narrow = "Связь установлена";
  TFormProtocol* protocol = nullptr;
  TUniformListView* view = nullptr;
};

// However long a line, a painting lays out no more of it than a row can show, and says that
// there is more; the saved file holds it whole.
TEST_F(LongProtocolLines, ALineOf20MillionCharactersPaintsWhatARowShowsAndIsSavedWhole) {
  LayoutRecorder recorder;
  QAbstractItemDelegate* own = view->itemDelegate();
  view->setItemDelegate(&recorder);
  view->viewport()->repaint();
  view->setItemDelegate(own);
  EXPECT_GT(recorder.longest, 0);
  EXPECT_LE(recorder.longest, static_cast<qsizetype>(TProtocolModel::kShownChars) + 1)
      << "characters laid out for one row";
  const QString shown = protocol->Model()->index(0).data().toString();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << "a cut line says so";
  EXPECT_TRUE(QString::fromStdString(huge).startsWith(shown.chopped(1)));

  const auto file = platform::SettingsStore::DefaultConfigRoot() / "Protocol.txt";
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(protocol->SaveLog(QString::fromStdString(file.string())));
  EXPECT_TRUE(FileBytes(file) == platform::Utf8ToCp1251("[Ошибка]         : " + huge + "\r\n" +
                                                       "[Предупреждение] : " + wide + "\r\n" +
                                                       "[Информация]     : " + narrow + "\r\n"));
}

// A line wider than the view shows whole in its tooltip (up to a few thousand characters), within
// the screen and as plain text; Ctrl+C copies the selected lines whole.
TEST_F(LongProtocolLines, ALineWiderThanTheViewShowsWholeInItsTipAndCopiesWhole) {
  ASSERT_FALSE(QToolTip::isVisible());
  EXPECT_EQ(TipOfRow(view, 2), QString()) << "a line that fits has no tooltip";
  const QString hugeText = QString::fromStdString(huge);
  EXPECT_EQ(TipOfRow(view, 0),
            hugeText.left(static_cast<qsizetype>(TProtocolModel::kTipChars)) + QChar(0x2026));
  const int screen = view->screen()->availableGeometry().width();
  ASSERT_NE(TipLabel(), nullptr);
  EXPECT_LE(TipLabel()->width(), screen);
  EXPECT_EQ(TipOfRow(view, 1), QString::fromStdString(wide));
  EXPECT_LE(TipLabel()->width(), screen);
  QToolTip::hideText();

  // In the lines' order, whatever order they were chosen in.
  view->setFocus();
  view->selectionModel()->select(protocol->Model()->index(2), QItemSelectionModel::Select);
  view->selectionModel()->select(protocol->Model()->index(0), QItemSelectionModel::Select);
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(QGuiApplication::clipboard()->text() ==
              hugeText + QLatin1Char('\n') + QString::fromStdString(narrow));
}

// A painting that takes long (a clock moved by hand: each painting takes a second) is followed by
// the pace's interval like a quick one: lines added meanwhile wait for it, not a painting each.
TEST_F(ProtocolWindow, LinesAddedAfterASlowPaintingWaitForThePace) {
  w->Protocol().AddMessage(mkInformation, "первая");
  TFormProtocol* protocol = w->Protocol().ProtocolWindow();
  ASSERT_NE(protocol, nullptr);
  now = 1'000'000;  // well past the first painting
  protocol->Pace().SetClock([this] { return now; });
  int paints = 0;
  struct SlowPainting : QObject {
    SlowPainting(int64_t& now, int& paints) : now(now), paints(paints) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) {
        ++paints;
        now += 1000;
      }
      return false;
    }
    int64_t& now;
    int& paints;
  } slow(now, paints);
  protocol->LogView->viewport()->installEventFilter(&slow);

  now += TPaintPace::kIntervalMs;
  w->Protocol().AddMessage(mkInformation, "вторая");
  EXPECT_EQ(paints, 1) << "a line after the interval paints at once";
  for (int i = 0; i < 1000; ++i) w->Protocol().AddMessage(mkWarning, "строка " + std::to_string(i));
  EXPECT_EQ(paints, 1) << "lines within the interval after the painting's end wait";
  now += TPaintPace::kIntervalMs;
  w->Protocol().AddMessage(mkWarning, "после паузы");
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(protocol->Model()->rowCount(), 1003);
  protocol->LogView->viewport()->removeEventFilter(&slow);
  protocol->Pace().SetClock(nullptr);
}

TEST_F(ProtocolWindow, ClosingItAndLoggingAgainOpensANewEmptyWindow) {
  w->Protocol().AddMessage(mkWarning, "первое");
  w->Protocol().AddMessage(mkInformation, "второе");
  QPointer<TFormProtocol> first = w->Protocol().ProtocolWindow();
  ASSERT_EQ(first->LineCount(), 2);
  first->close();
  ProcessPending();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(w->Protocol().ProtocolWindow(), nullptr);
  EXPECT_TRUE(w->Children().List().isEmpty());
  w->Protocol().AddMessage(mkInformation, "третье");
  TFormProtocol* second = w->Protocol().ProtocolWindow();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->LineCount(), 1);
  EXPECT_EQ(LineText(second, 0), "третье");
  EXPECT_EQ(second->geometry().bottom(), w->MdiArea()->viewport()->rect().bottom());
}

// The window closed goes only when the program next looks at its events: a line logged at once
// after the close must not go down with it.
TEST_F(ProtocolWindow, ALineLoggedAsTheWindowClosesOpensTheNextWindow) {
  w->Protocol().AddMessage(mkWarning, "первое");
  QPointer<TFormProtocol> first = w->Protocol().ProtocolWindow();
  ASSERT_NE(first, nullptr);
  first->close();
  w->Protocol().AddMessage(mkError, "сразу после");
  TFormProtocol* second = w->Protocol().ProtocolWindow();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first.data());
  ASSERT_EQ(second->LineCount(), 1);
  EXPECT_EQ(LineText(second, 0), "сразу после");
  ProcessPending();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(w->Protocol().ProtocolWindow(), second);
  EXPECT_EQ(w->Children().List(), QList<QMdiSubWindow*>{second});
}

TEST_F(ProtocolWindow, ClearingAsksAndTheAnswerNoKeepsEveryLine) {
  w->Protocol().AddMessage(mkInformation, "а");
  w->Protocol().AddMessage(mkError, "б");
  TFormProtocol* protocol = w->Protocol().ProtocolWindow();
  {
    BoxRecorder no(TBoxResult::No);
    protocol->ClearLog->trigger();
    ASSERT_EQ(no.boxes.size(), 1u);
    EXPECT_EQ(no.boxes[0].Text, "Вы уверены, что хотите очистить протокол?");
    EXPECT_EQ(no.boxes[0].Caption, "Протокол событий");
    EXPECT_EQ(no.boxes[0].Icon, TBoxIcon::Question);
    EXPECT_TRUE(no.boxes[0].DefaultNo);
    EXPECT_EQ(protocol->LineCount(), 2);
  }
  BoxRecorder yes(TBoxResult::Yes);
  protocol->ClearLog->trigger();
  EXPECT_EQ(protocol->LineCount(), 0);
}

TEST_F(ProtocolWindow, TheSavedLogHasOneAlignedLinePerMessageInCodePage1251) {
  w->Protocol().AddMessage(mkInformation, "Связь установлена");
  w->Protocol().AddMessage(mkWarning, "Мало данных");
  w->Protocol().AddMessage(mkError, "Сбой");
  const auto dir = platform::SettingsStore::DefaultConfigRoot();
  std::filesystem::create_directories(dir);
  const auto file = dir / "Protocol.txt";
  ASSERT_TRUE(w->Protocol().ProtocolWindow()->SaveLog(QString::fromStdString(file.string())));
  const std::string expected =
      "[Информация]     : Связь установлена\r\n"
      "[Предупреждение] : Мало данных\r\n"
      "[Ошибка]         : Сбой\r\n";
  const std::string bytes = FileBytes(file);
  EXPECT_EQ(bytes, platform::Utf8ToCp1251(expected));
  // In single-byte characters the colons stand in column 18 and the texts begin in column 20.
  for (size_t start = 0; start < bytes.size(); start = bytes.find("\r\n", start) + 2) {
    EXPECT_EQ(bytes[start + 17], ':');
    EXPECT_EQ(bytes[start + 18], ' ');
    EXPECT_NE(bytes[start + 19], ' ');
  }
}

TEST_F(ProtocolWindow, AFailedSaveSaysSoAndLeavesNoFile) {
  w->Protocol().AddMessage(mkError, "Сбой");
  const auto file = platform::SettingsStore::DefaultConfigRoot() / "нет такой папки" / "p.txt";
  BoxRecorder boxes;
  EXPECT_FALSE(w->Protocol().ProtocolWindow()->SaveLog(QString::fromStdString(file.string())));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Caption, "Ошибка");
  EXPECT_TRUE(boxes.boxes[0].Text.starts_with("Не удалось сохранить протокол в файл \"" +
                                              file.string() + "\":\r\n"))
      << boxes.boxes[0].Text;
  EXPECT_FALSE(std::filesystem::exists(file));
}

// Saved over an earlier log on a full disk (here a file-size limit): the box names the file and
// the system's reason, and the earlier log keeps every byte.
TEST_F(ProtocolWindow, ASaveOnAFullDiskNamesTheReasonAndKeepsTheEarlierFile) {
  for (int i = 0; i < 100; ++i) w->Protocol().AddMessage(mkError, "Сбой номер " + std::to_string(i));
  const auto file = platform::SettingsStore::DefaultConfigRoot() / "saved" / "Protocol.txt";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << "the earlier log";
  BoxRecorder boxes;
  bool saved = true;
  {
    const testcommon::FileSizeLimit limit(100);
    saved = w->Protocol().ProtocolWindow()->SaveLog(QString::fromStdString(file.string()));
  }
  EXPECT_FALSE(saved);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Text, platform::Format(res::kProtocolSaveFailed,
                                                  {file.string(), std::strerror(EFBIG)}));
  EXPECT_EQ(FileBytes(file), "the earlier log");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                          std::filesystem::directory_iterator()),
            1)
      << "nothing half-written beside it";
}

}  // namespace
}  // namespace app
