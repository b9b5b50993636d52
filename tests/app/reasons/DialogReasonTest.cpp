// The reason dialog on its own: the checks of OK in their order with their texts and focus, the
// dates deciding the times and the "not counted" box, times kept in whole minutes, the length
// limits of the texts, help, and which windows take the interface font.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <functional>
#include <memory>

#include "app/reasons/DialogReasonUnit.h"
#include "app/reasons/FormLegitimateReasonsUnit.h"
#include "platform/DateTime.h"
#include "platform/SettingsStore.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/DomainFixture.h"
#include "tests/common/ScopedClock.h"

namespace app {
namespace {

using platform::EncodeTime;

class DialogReasonTest : public CleanSettingsTest {
 protected:
  void SetUp() override {
    CleanSettingsTest::SetUp();
    Reopen();
  }

  // A new dialog, shown and active.
  void Reopen() {
    d = std::make_unique<TDialogReason>(nullptr);
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
  }

  // Presses OK: without a message the dialog accepts without a box; with one it shows that
  // message in its box and stays open.
  void PressOk(const char* message) {
    BoxRecorder boxes;
    d->OkButton->click();
    if (!message) {
      EXPECT_TRUE(boxes.boxes.empty());
      EXPECT_EQ(d->result(), QDialog::Accepted);
      return;
    }
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Text, message);
    EXPECT_EQ(boxes.boxes[0].Caption, "Причина отсутствия");
    EXPECT_EQ(boxes.boxes[0].Icon, TBoxIcon::Error);
    EXPECT_TRUE(d->isVisible());
    EXPECT_NE(d->result(), QDialog::Accepted);
  }

  // 2 March 2026, 10:17:42: the moment the dialog opens.
  testcommon::ScopedClock clock{platform::EncodeDateTime(2026, 3, 2, 10, 17, 42, 0)};
  std::unique_ptr<TDialogReason> d;
};

TEST_F(DialogReasonTest, OkRefusesTheFirstWrongInputAndKeepsTheDialogOpen) {
  struct Case {
    const char* name;
    std::function<void(TDialogReason&)> enter;
    const char* message;  // null: accepted
    bool focusOnReason = false;
  };
  const auto oneDay = [](QTime from, QTime to, const char* reason) {
    return [=](TDialogReason& d) {
      d.FromTime->setTime(from);
      d.ToTIme->setTime(to);
      d.Reason->setText(QString::fromUtf8(reason));
    };
  };
  const std::vector<Case> cases = {
      {"the defaults: both times the moment it opened",
       oneDay(QTime(10, 17, 42), QTime(10, 17, 42), "Врач"),
       "Длина интервала должна быть минимум минуту"},
      {"dates inverted, before anything else",
       [](TDialogReason& d) {
         d.FromDate->setDate(QDate(2026, 3, 5));
         d.ToDate->setDate(QDate(2026, 3, 2));
       },
       "Начальная дата больше конечной"},
      {"times inverted", oneDay(QTime(10, 0), QTime(9, 0), "Врач"),
       "Время начала интервала не может быть больше конца интервала"},
      {"times apart only by seconds the pickers do not show",
       oneDay(QTime(9, 0, 10), QTime(9, 0, 50), "Врач"),
       "Длина интервала должна быть минимум минуту"},
      {"a reason of blanks and control characters", oneDay(QTime(9, 0), QTime(10, 0), " \t\x01 "),
       "Укажите причину отсутствия на работе", true},
      {"one minute", oneDay(QTime(9, 0), QTime(9, 1), "Врач"), nullptr},
      {"several days, whose fixed times pass",
       [](TDialogReason& d) {
         d.ToDate->setDate(QDate(2026, 3, 4));
         d.Reason->setText(QStringLiteral(" Отпуск "));
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reopen();
    c.enter(*d);
    d->Reason->setFocus();
    if (!c.focusOnReason) d->Remark->setFocus();
    PressOk(c.message);
    if (!c.message) continue;
    if (c.focusOnReason)
      EXPECT_TRUE(d->Reason->hasFocus());
    else
      EXPECT_TRUE(d->FromDate->hasFocus());
  }
}

// The server keeps texts in code page 1251: a reason or comment with characters it has no form
// for (it would store "?"), or with a NUL (stored, but read back cut there), is refused, its box
// naming each such character once, by its code alone where it cannot be seen.
TEST_F(DialogReasonTest, OkRefusesTextsTheServerCannotStoreNamingTheirCharacters) {
  struct Case {
    const char* name;
    QString reason, remark;
    const char* message;  // null: accepted
    bool focusOnRemark = false;
  };
  const QChar nul(0);
  const std::vector<Case> cases = {
      {"letters of another alphabet and a picture",
       QString::fromUtf8("Zażółć 😷"),
       {},
       "В причине отсутствия есть знаки, которые сервер не может сохранить: «ż» (U+017C), "
       "«ó» (U+00F3), «ł» (U+0142), «ć» (U+0107), «😷» (U+1F637)"},
      {"in the comment, each named once", QString::fromUtf8("Врач"),
       QString::fromUtf8("ąęł 😷 漢字 € ą\n😷"),
       "В комментарии есть знаки, которые сервер не может сохранить: «ą» (U+0105), "
       "«ę» (U+0119), «ł» (U+0142), «😷» (U+1F637), «漢» (U+6F22), «字» (U+5B57)",
       true},
      {"a NUL",
       QString::fromUtf8("Врач") + nul + QString::fromUtf8("ебный"),
       {},
       "В причине отсутствия есть знаки, которые сервер не может сохранить: U+0000"},
      {"a NUL in the comment and a character not seen", QString::fromUtf8("Врач"),
       QString::fromUtf8("a\u200Bb") + nul,
       "В комментарии есть знаки, которые сервер не может сохранить: U+200B, U+0000", true},
      {"the reason before the comment", QString::fromUtf8("Врач ż"), QString::fromUtf8("ż"),
       "В причине отсутствия есть знаки, которые сервер не может сохранить: «ż» (U+017C)"},
      {"everything code page 1251 holds", QString::fromUtf8("Штраф € № ё"),
       QString::fromUtf8("«ёлка» — 5 ‰, ©\tЁЖ\nIvan’s ўЎ"), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reopen();
    d->FromTime->setTime(QTime(9, 0));
    d->ToTIme->setTime(QTime(10, 0));
    d->Reason->setText(c.reason);
    d->Remark->setPlainText(c.remark);
    d->FromDate->setFocus();
    PressOk(c.message);
    if (!c.message) continue;
    EXPECT_TRUE((c.focusOnRemark ? static_cast<QWidget*>(d->Remark) : d->Reason)->hasFocus());
    EXPECT_EQ(d->Reason->text(), c.reason) << "the texts stay as entered";
  }
}

TEST_F(DialogReasonTest, TheDatesDecideTheTimesAndTheNotCountedBox) {
  // One day: the times of the moment it opened, editable; nothing to leave out.
  EXPECT_EQ(d->FromDate->date(), QDate(2026, 3, 2));
  EXPECT_EQ(d->ToDate->date(), QDate(2026, 3, 2));
  EXPECT_EQ(d->FromTime->time(), QTime(10, 17, 42));
  EXPECT_TRUE(d->FromTime->isEnabled());
  EXPECT_FALSE(d->ButNotCalculate->isEnabled());

  // Several days: the whole days, and a legitimate one may be left out.
  d->ToDate->setDate(QDate(2026, 3, 4));
  EXPECT_EQ(d->FromTime->time(), QTime(0, 0, 0));
  EXPECT_EQ(d->ToTIme->time(), QTime(23, 59, 59));
  EXPECT_FALSE(d->FromTime->isEnabled());
  EXPECT_FALSE(d->ToTIme->isEnabled());
  EXPECT_FALSE(d->ButNotCalculate->isEnabled());
  d->CalcAsWorkTime->setChecked(true);
  EXPECT_TRUE(d->ButNotCalculate->isEnabled());
  d->ButNotCalculate->setChecked(true);
  EXPECT_EQ(d->TimeStart(), 0.0);
  EXPECT_EQ(d->TimeEnd(), EncodeTime(23, 59, 59, 0));

  // Not legitimate: nothing to leave out.
  d->CalcAsWorkTime->setChecked(false);
  EXPECT_FALSE(d->ButNotCalculate->isChecked());
  EXPECT_FALSE(d->ButNotCalculate->isEnabled());
  d->CalcAsWorkTime->setChecked(true);
  d->ButNotCalculate->setChecked(true);

  // Back to one day: the times stay, editable, and the box is cleared.
  d->FromDate->setDate(QDate(2026, 3, 4));
  EXPECT_EQ(d->FromTime->time(), QTime(0, 0, 0));
  EXPECT_EQ(d->ToTIme->time(), QTime(23, 59, 59));
  EXPECT_TRUE(d->FromTime->isEnabled());
  EXPECT_TRUE(d->ToTIme->isEnabled());
  EXPECT_FALSE(d->ButNotCalculate->isChecked());
  EXPECT_FALSE(d->ButNotCalculate->isEnabled());
  // The end shows 23:59 and is stored so.
  EXPECT_EQ(d->TimeEnd(), EncodeTime(23, 59, 0, 0));
}

TEST_F(DialogReasonTest, ASingleDaysTimesAreKeptInWholeMinutes) {
  // The pickers opened at 10:17:42; the user moves the end by hours and sees 10:17 and 15:17.
  d->ToTIme->setTime(d->ToTIme->time().addSecs(5 * 3600));
  EXPECT_EQ(d->ToTIme->text(), QStringLiteral("15:17"));
  EXPECT_EQ(d->TimeStart(), EncodeTime(10, 17, 0, 0));
  EXPECT_EQ(d->TimeEnd(), EncodeTime(15, 17, 0, 0));
}

TEST_F(DialogReasonTest, TheTextsKeepToTheirLengths) {
  d->Reason->setFocus();
  TypeText(d->Reason, QString::fromUtf8("Очень длинная причина отсутствия"));
  EXPECT_EQ(d->Reason->text(), QString::fromUtf8("Очень длинная причин"));

  // The comment is stored with CR LF line ends; those count too, and are never split.
  d->Remark->setPlainText(QString::fromUtf8("я").repeated(300));
  EXPECT_EQ(d->Remark->toPlainText(), QString::fromUtf8("я").repeated(255));
  d->Remark->setPlainText(QString::fromUtf8("аб\n").repeated(100));
  EXPECT_EQ(d->Remark->toPlainText(),
            QString::fromUtf8("аб\n").repeated(63) + QString::fromUtf8("аб"));
  EXPECT_EQ(d->RemarkText(),
            (QString::fromUtf8("аб\r\n").repeated(63) + QString::fromUtf8("аб")).toStdString());
}

TEST_F(DialogReasonTest, HelpOpensTheReasonPage) {
  OpenedUrls opened;
  d->HelpButton->click();
  ASSERT_EQ(opened.urls.size(), 1u);
  EXPECT_TRUE(opened.urls[0].path().endsWith(QStringLiteral("/Reason.htm")));
}

TEST_F(DialogReasonTest, OnlyANewReasonTakesTheInterfaceFont) {
  platform::SettingsStore s(SettingsFile());
  s.WriteText("Интерфейс:ШрифтИнтерфейса", "DejaVu Serif");
  ASSERT_TRUE(s.Save());
  EXPECT_EQ(TDialogReason::Create(nullptr)->font().family(), QStringLiteral("DejaVu Serif"));
  EXPECT_NE(TDialogReason(nullptr).font().family(), QStringLiteral("DejaVu Serif"));
  FillDemoDomain();
  TFormLegitimateReasons window(nullptr, &Domain().Employees.Items(0), nullptr);
  EXPECT_NE(window.font().family(), QStringLiteral("DejaVu Serif"));
  ClearDemoDomain();
}

}  // namespace
}  // namespace app
