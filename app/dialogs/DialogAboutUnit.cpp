/*
 * Builds the about box with every widget at a fixed position, fills its labels from a version
 * record, and can turn itself into the start-up splash. ProgramVersionInfo makes the record of
 * this build. FormCreate formats the labels from that record, using ParseProductVersion to split
 * the product version into four numbers. MakeSplash hides the OK button, shows the progress bar,
 * and reframes and centres the window.
 */
#include "app/dialogs/DialogAboutUnit.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <charconv>

#include "app/common/AppGlobals.h"
#include "app/common/Images.h"
#include "platform/TextFormat.h"
#include "platform/Version.h"
#include "qttext/QtText.h"
#include "qttext/WindowTitle.h"
#include "resources/AppStrings.h"

namespace app {

using qttext::ToQt;

TVersionInfo ProgramVersionInfo() {
  TVersionInfo info;
  // The fourth part of the file version is always 0.
  info.FileVersion = {platform::kVersionMajor, platform::kVersionMinor, platform::kVersionPatch, 0};
  info.ProductName = std::string(res::kProductName);
  info.ProductVersion = std::string(platform::kVersion) + ".0";
  return info;
}

bool ParseProductVersion(const std::string& text, std::array<int, 4>& parts) {
  std::array<int, 4> result{};
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    // The first three parts end at a dot, the last one at the end of the text.
    const size_t end = i < 3 ? text.find('.', start) : text.size();
    // A missing dot or an empty part fails: in "1.2.3" no third dot is found, and "1..2.3" has an
    // empty second part.
    if (end == std::string::npos || end == start) return false;
    const char* first = text.data() + start;
    const char* last = text.data() + end;
    const auto [ptr, ec] = std::from_chars(first, last, result[static_cast<size_t>(i)]);
    // The whole part must be a number. Trailing text, as in "1.2.3.4.5", leaves ptr short of last;
    // a number out of int range sets ec; and the leading minus that from_chars accepts is refused.
    if (ec != std::errc() || ptr != last || *first == '-') return false;
    start = end + 1;
  }
  parts = result;
  return true;
}

TDialogAbout::TDialogAbout(QWidget* parent, const std::optional<TVersionInfo>& version)
    : QDialog(parent) {
  setWindowTitle(ToQt(res::kAboutCaption));
  SetInterfaceFont(this);
  setFixedSize(410, 250);
  qttext::FitToTitle(*this);

  AboutPanel = new QGroupBox(this);
  AboutPanel->setGeometry(5, 5, 400, 210);

  ProgramLogo = new QLabel(AboutPanel);
  ProgramLogo->setGeometry(10, 14, 32, 32);
  ProgramLogo->setPixmap(ResourceIcon("MAINICON").pixmap(32, 32));

  ProgramNameLabel = new QLabel(ToQt(res::kAppTitle), AboutPanel);
  QFont bold = ProgramNameLabel->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  ProgramNameLabel->setFont(bold);
  ProgramNameLabel->setGeometry(54, 12, 336, 22);

  // Starts with the unformatted resource text, which FormCreate later uses as its format.
  VersionLabel = new QLabel(ToQt(res::kAboutVersion), AboutPanel);
  VersionLabel->setGeometry(54, 36, 336, 18);

  ProductLabel = new QLabel(ToQt(res::kAboutProduct), AboutPanel);
  ProductLabel->setGeometry(12, 70, 378, 36);
  ProductLabel->setWordWrap(true);

  ProductVersion = new QLabel(ToQt(res::kAboutProductVersion), AboutPanel);
  ProductVersion->setGeometry(12, 108, 378, 18);

  auto* note = new QLabel(ToQt(res::kProductCopyright), AboutPanel);
  note->setGeometry(12, 140, 378, 56);
  note->setWordWrap(true);

  Progressor = new QProgressBar(this);
  Progressor->setGeometry(5, 220, 400, 17);
  Progressor->setTextVisible(false);
  Progressor->setRange(0, 100);
  Progressor->setValue(0);
  // Range 0 to 100, hidden; only the splash shows it.
  Progressor->hide();

  OkButton = new QPushButton(ToQt(res::kButtonOk), this);
  OkButton->setGeometry(325, 220, 80, 25);
  OkButton->setDefault(true);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);

  FormCreate(version);
}

void TDialogAbout::FormCreate(const std::optional<TVersionInfo>& version) {
  // Without a record every label keeps its design text.
  if (!version) return;
  const auto& v = version->FileVersion;
  VersionLabel->setText(ToQt(platform::Format(res::kAboutVersion, {v[0], v[1], v[2], v[3]})));
  if (version->ProductName)
    ProductLabel->setText(ToQt(platform::Format(res::kAboutProduct, {*version->ProductName})));
  std::array<int, 4> p{};
  // A product version that fails to parse leaves its label at the design text.
  if (version->ProductVersion && ParseProductVersion(*version->ProductVersion, p)) {
    ProductVersion->setText(
        ToQt(platform::Format(res::kAboutProductVersion, {p[0], p[1], p[2], p[3]})));
  }
}

void TDialogAbout::MakeSplash() {
  setWindowTitle(QString());
  OkButton->hide();
  Progressor->show();
  // In Qt, changing the window flags hides the window, so it has to be shown again afterwards.
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  // The panel with its margins, and below it the whole progress bar.
  setFixedSize(AboutPanel->width() + 5 + 5, Progressor->geometry().bottom() + 1 + 5);
  // Without a primary screen the window stays where it is.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
  }
}

}  // namespace app
