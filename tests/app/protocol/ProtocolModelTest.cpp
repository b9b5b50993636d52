// The protocol's lines, their item model and the list view that shows them: every text comes back
// as it was added, whatever its characters; a line costs its text and at most 32 bytes more; the
// model announces what was kept in one insert; the view lays out, scrolls and paints only the rows
// in sight, however many there are.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <set>
#include <string>
#include <vector>

#include "app/protocol/ProtocolLines.h"
#include "app/protocol/ProtocolModel.h"
#include "app/protocol/UniformListView.h"
#include "platform/Cp1251.h"
#include "tests/app/AppTestSupport.h"

namespace app {
namespace {

TEST(ProtocolLines, EveryTextComesBackAsItWasAddedWithItsKind) {
  const std::vector<std::pair<uint8_t, std::string>> cases = {
      {0, ""},
      {1, "Связь установлена"},
      {2, "Ёё № \"Внешний мир\" 23:59"},
      {0, "Сотрудник 王 (нет в кодовой странице)"},
      {1, "Смайл \U0001F600"},
      {2, "не UTF-8: \xFF\xFE"},
      {0, "две строки\r\nв одной"},
      {7, "вид за пределами трёх"},
  };
  TProtocolLines lines;
  for (const auto& [kind, text] : cases) lines.Add(kind, text);
  ASSERT_EQ(lines.Count(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(lines.Kind(i), cases[i].first) << i;
    EXPECT_EQ(lines.Text(i), cases[i].second) << i;
  }
  lines.Clear();
  EXPECT_EQ(lines.Count(), 0u);
  lines.Add(1, "после очистки");
  EXPECT_EQ(lines.Text(0), "после очистки");
}

TEST(ProtocolLines, LinesAcrossBlocksAndALineLongerThanABlockStayWhole) {
  TProtocolLines lines;
  std::vector<std::string> texts;
  for (int i = 0; i < 20000; ++i)
    texts.push_back("= Сотрудник \"Иванов И.И.\", строка " + std::to_string(i) + " =====");
  texts.insert(texts.begin() + 7000, std::string(TProtocolLines::kBlockSize + 10, 'x'));
  for (const std::string& text : texts) lines.Add(0, text);
  ASSERT_EQ(lines.Count(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(lines.Text(i), texts[i]) << i;
}

// What a row shows is a line's first characters, counted as characters whether the line is kept
// in the code page or, for a character it lacks, as UTF-8.
TEST(ProtocolLines, APrefixIsCutByCharactersAndSaysWhetherThereWasMore) {
  struct Case {
    std::string text;
    size_t chars;
    std::string prefix;
    bool cut;
  };
  const Case cases[] = {
      {"Связь", 3, "Свя", true},
      {"Связь", 5, "Связь", false},
      {"Связь", 0, "", true},
      {"", 0, "", false},
      {"王王王", 2, "王王", true},
      {"Ж\U0001F600ж", 2, "Ж\U0001F600", true},
      {"Ж\U0001F600ж", 3, "Ж\U0001F600ж", false},
  };
  TProtocolLines lines;
  for (const Case& c : cases) lines.Add(0, c.text);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].text + " / " + std::to_string(cases[i].chars));
    bool cut = !cases[i].cut;
    EXPECT_EQ(lines.Prefix(i, cases[i].chars, cut), cases[i].prefix);
    EXPECT_EQ(cut, cases[i].cut);
  }
}

TEST(ProtocolLines, ALineHoldsItsTextAndAtMost32BytesMore) {
  // A report's trace, Russian in a byte a letter, and one the code page cannot hold.
  for (const std::string& text :
       {std::string("За день выбрали 6 интервал (ов)"), std::string("Файл \U0001F4C4 сохранён")}) {
    TProtocolLines lines;
    const size_t count = 200000;
    for (size_t i = 0; i < count; ++i) lines.Add(0, text);
    std::string narrow(text.size(), '\0');
    const auto size = platform::Utf8ToCp1251Lossless(text, narrow.data());
    const size_t kept = size ? *size : text.size();
    EXPECT_LE(lines.BytesHeld(), count * (kept + 32) + TProtocolLines::kBlockSize) << text;
  }
}

// A model of many rows that counts the rows whose text a view asks for.
class CountingModel : public QAbstractListModel {
 public:
  explicit CountingModel(int rows) : rows_(rows) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : rows_;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    asked.insert(index.row());
    return QString::number(index.row());
  }
  void Grow(int more) {
    beginInsertRows(QModelIndex(), rows_, rows_ + more - 1);
    rows_ += more;
    endInsertRows();
  }
  mutable std::set<int> asked;

 private:
  int rows_;
};

TEST(ProtocolModel, KeptLinesReachTheViewInOneInsert) {
  TProtocolModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  for (int i = 0; i < 1000; ++i)
    model.Add(static_cast<uint8_t>(i % 3), "строка " + std::to_string(i));
  EXPECT_EQ(model.rowCount(), 0) << "kept, not yet announced";
  EXPECT_EQ(model.Lines().Count(), 1000u);
  EXPECT_TRUE(model.Publish());
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 0);
  EXPECT_EQ(inserted[0][2].toInt(), 999);
  EXPECT_FALSE(model.Publish()) << "nothing new";
  EXPECT_EQ(inserted.size(), 1);

  const QModelIndex last = model.index(999);
  EXPECT_EQ(model.data(last).toString(), QStringLiteral("строка 999"));
  EXPECT_EQ(model.data(last, TProtocolModel::kKindRole).toInt(), 0);
  EXPECT_FALSE(model.data(last, Qt::DecorationRole).value<QIcon>().isNull());
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Описание "));

  model.Clear();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.Lines().Count(), 0u);
}

class UniformListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  void Paint() {
    model.asked.clear();
    view.viewport()->repaint();
  }

  CountingModel model{1000000};
  TUniformListView view;
};

TEST_F(UniformListViewTest, OnlyTheRowsInSightAreAskedForAndPainted) {
  const int visible = view.VisibleRows();
  ASSERT_GT(visible, 3);
  Paint();
  ASSERT_FALSE(model.asked.empty());
  EXPECT_EQ(*model.asked.begin(), 0);
  EXPECT_LE(*model.asked.rbegin(), visible);

  view.scrollToBottom();
  EXPECT_EQ(view.FirstVisibleRow(), 1000000 - visible);
  Paint();
  EXPECT_GE(*model.asked.begin(), 1000000 - visible);
  EXPECT_EQ(*model.asked.rbegin(), 999999);

  // Rows added at the end widen the scroll range; the view stays where it was until scrolled.
  model.Grow(500000);
  EXPECT_EQ(view.verticalScrollBar()->maximum(), 1500000 - visible);
  EXPECT_EQ(view.FirstVisibleRow(), 1000000 - visible);
  view.scrollTo(model.index(1499999), QAbstractItemView::EnsureVisible);
  EXPECT_EQ(view.FirstVisibleRow(), 1500000 - visible);
}

TEST_F(UniformListViewTest, ClicksSelectTheRowUnderThePointerAndKeysMoveThroughTheRows) {
  view.scrollTo(model.index(500), QAbstractItemView::PositionAtTop);
  const int h = view.RowHeight();
  const QPoint third(10, 2 * h + h / 2);
  EXPECT_EQ(view.indexAt(third).row(), 502);
  EXPECT_EQ(view.visualRect(model.index(502)), QRect(0, 2 * h, view.viewport()->width(), h));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, third);
  EXPECT_EQ(view.currentIndex().row(), 502);
  EXPECT_TRUE(view.selectionModel()->isRowSelected(502));
  EXPECT_EQ(view.selectionModel()->selectedRows().size(), 1);

  view.setFocus();
  QTest::keyClick(&view, Qt::Key_Down);
  EXPECT_EQ(view.currentIndex().row(), 503);
  QTest::keyClick(&view, Qt::Key_PageDown);
  EXPECT_EQ(view.currentIndex().row(), 503 + view.VisibleRows());
  QTest::keyClick(&view, Qt::Key_End);
  EXPECT_EQ(view.currentIndex().row(), 999999);
  EXPECT_EQ(view.FirstVisibleRow(), 1000000 - view.VisibleRows()) << "the current row is in sight";
  QTest::keyClick(&view, Qt::Key_Home);
  EXPECT_EQ(view.currentIndex().row(), 0);
  EXPECT_EQ(view.FirstVisibleRow(), 0);
  // Below the last row there is nothing to click.
  CountingModel few(2);
  view.setModel(&few);
  EXPECT_FALSE(view.indexAt(QPoint(10, 5 * h)).isValid());
}

}  // namespace
}  // namespace app
