#pragma once
// The dialog of one absence reason: its days, for a single day its times, the reason text, a
// comment, and whether it is legitimate and whether a legitimate several-day absence is left out
// of the calculation. OK checks the input and keeps the dialog open with a message when it is
// wrong, texts the server cannot store among it.
#include <QDialog>
#include <memory>
#include <string>

#include "platform/DateTime.h"

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace app {

class TDialogReason : public QDialog {
  Q_OBJECT
 public:
  // The dialog with its design font.
  explicit TDialogReason(QWidget* owner);
  // The dialog with the interface font of the settings, as a new reason is entered.
  static std::unique_ptr<TDialogReason> Create(QWidget* owner);

  // ---- Handlers.
  void FormCreate();      // today's date and the time of day now
  void FromDateChange();  // either date changed
  void CalcAsWorkTimeClick();
  void OkButtonClick();
  void HelpButtonClick();

  // ---- What the dialog holds, as it is stored. A single day's times are whole minutes (the
  // pickers show no seconds, so none are kept); a several-day reason runs from 00:00:00 to
  // 23:59:59.
  bool SeveralDays() const;
  platform::TDateTime DateStart() const;
  platform::TDateTime DateEnd() const;
  platform::TDateTime TimeStart() const;
  platform::TDateTime TimeEnd() const;
  std::string ReasonText() const;
  std::string RemarkText() const;

  // Loads the dialog with a stored reason (the times as stored).
  void Load(platform::TDateTime dateStart, platform::TDateTime dateEnd,
            platform::TDateTime timeStart, platform::TDateTime timeEnd, const std::string& reason,
            const std::string& remark, bool goodTime, bool butNotCalc);

  QLabel* Description;
  QDateEdit* FromDate;
  QDateEdit* ToDate;
  QTimeEdit* FromTime;
  QTimeEdit* ToTIme;
  QLineEdit* Reason;
  QPlainTextEdit* Remark;
  QCheckBox* CalcAsWorkTime;
  QCheckBox* ButNotCalculate;
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* HelpButton;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QGridLayout* BuildPeriod();
  void FormShow();
  // Keeps the comment within its length.
  void RemarkChange();
  platform::TDateTime StoredTime(const QTimeEdit* picker) const;
  void Refuse(std::string_view text, QWidget* focus);
};

}  // namespace app
