#pragma once
// The about box, which also serves as the splash window during start-up.
#include <QDialog>
#include <array>
#include <optional>
#include <string>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace app {

// The program's version resource: the file version and the product strings.
struct TVersionInfo {
  std::array<int, 4> FileVersion{};  // major, minor, release, build
  std::optional<std::string> ProductName;
  std::optional<std::string> ProductVersion;  // "a.b.c.d"
};

// The version of this build.
TVersionInfo ProgramVersionInfo();

// Splits a product version at its first three dots into four decimal numbers; false (parts
// untouched) when the text is not of that form or a number does not fit.
bool ParseProductVersion(const std::string& text, std::array<int, 4>& parts);

class TDialogAbout : public QDialog {
  Q_OBJECT
 public:
  // The labels are filled from the version resource given (none: the design texts stay).
  explicit TDialogAbout(QWidget* parent = nullptr,
                        const std::optional<TVersionInfo>& version = ProgramVersionInfo());

  // Fills the labels from a version resource; without one they keep their design texts.
  void FormCreate(const std::optional<TVersionInfo>& version);

  // The about box made into the splash window: no caption, border or OK button, its progress bar
  // shown, sized to the panel plus margins and centred on the screen.
  void MakeSplash();

  QGroupBox* AboutPanel;
  QLabel* ProgramLogo;
  QLabel* ProgramNameLabel;
  QLabel* VersionLabel;
  QLabel* ProductLabel;
  QLabel* ProductVersion;
  QProgressBar* Progressor;
  QPushButton* OkButton;
};

}  // namespace app
