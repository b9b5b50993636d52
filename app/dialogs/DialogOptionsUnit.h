#pragma once
// The options dialog: three pages of controls for the program parameters. The parameters fill a
// plain structure of the controls' values and take it back (model::TProgramParamsUrv); the dialog
// copies that structure into its controls and out of them, and adds only the previews, the help
// links and the server chooser.
#include <QDialog>
#include <QLabel>
#include <string_view>

#include "model/uparams.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace app {

class TUpDown;

// A text that opens a help topic when clicked.
class THelpLink : public QLabel {
  Q_OBJECT
 public:
  THelpLink(std::string_view caption, QWidget* parent);
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class TDialogOptions : public QDialog {
  Q_OBJECT
 public:
  explicit TDialogOptions(QWidget* owner);

  // The controls' values, as the parameters' transfers read and write them.
  void SetControls(const model::TOptionsDialogControls& controls);
  model::TOptionsDialogControls Controls() const;

  void FullFIOClick();             // the preview follows the check box
  void SelectServerButtonClick();  // the network computer chooser
  void HelpButtonClick();          // the topic of the active page
  void Label7Click();
  void Label3Click();
  void Label12Click();

  // ---- Components (named as the program's forms name them).
  QPushButton* OkButton;
  QPushButton* CancelButton;
  QPushButton* HelpButton;
  QTabWidget* OptionsPageControl;
  QWidget* ConnectionPage;
  QWidget* MiscPage;
  QWidget* Interfacepage;

  QLabel* ServerLabel;
  QLineEdit* ServerName;
  QPushButton* SelectServerButton;
  QLabel* UserLogo;
  QLineEdit* UserName;
  QLineEdit* UserPass;
  QCheckBox* AutoConnect;
  QLabel* ConnectionWarning;

  QCheckBox* FutureReport;
  QCheckBox* FullDetayledReport;
  QCheckBox* AllowFreeWorkPlan;
  QCheckBox* CalcOverTimes;
  QCheckBox* CalcTardiness;
  QCheckBox* IncludeOvertimeInAll;
  QCheckBox* NotDinnerAsUptime;
  QComboBox* SoftAbsencesMethod;
  QLineEdit* BackDays;
  TUpDown* BackDaysUpDown;
  QComboBox* AbsenesCalcMethod;
  QComboBox* AllowOverDayForbid;
  QLineEdit* MaximumHoursAllowed;
  TUpDown* MaximumHoursAllowedUD;
  THelpLink* Label7;
  THelpLink* Label3;
  THelpLink* Label12;

  QCheckBox* FullFIO;
  QLabel* ShowFullFioLogo;
  QCheckBox* MaximizeReport;
  QCheckBox* AutoHideParamsPanel;
  QCheckBox* SoundableAlerts;
  QCheckBox* Form12ReportWarning;
  QCheckBox* ShowPeopleStatus;
  QComboBox* MessagesLevel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildConnectionPage();
  void BuildMiscPage();
  void BuildInterfacePage();
  void FormCreate();

  // What SetControls was given: values the controls cannot hold (a list index outside its
  // list) come back unchanged.
  model::TOptionsDialogControls given_;
};

}  // namespace app
