/*
 * Builds the main window's status bar from five labels. The status label stretches over the free
 * width, and the four permanent panels are framed, centred and as wide as their text. A progress
 * bar starts hidden and lies over the status label. StatusBarResize restores this layout after
 * each panel text change and each resize of the bar.
 */
#include "app/mainwindow/StatusBar.h"

#include <QLabel>
#include <QProgressBar>

#include "qttext/QtText.h"

namespace app {

using qttext::ToQt;

namespace {

QLabel* StatusLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

}  // namespace

TMainStatusBar::TMainStatusBar(QWidget* parent) : QStatusBar(parent) {
  panels_[spStatus] = new QLabel(this);
  // A minimum width of one lets a long hint be cut off instead of widening the status label and
  // pushing the permanent panels aside.
  panels_[spStatus]->setMinimumWidth(1);
  addWidget(panels_[spStatus], 1);
  for (int i = spEmpty; i < kPanels; ++i) {
    panels_[i] = StatusLabel(this);
    addPermanentWidget(panels_[i]);
  }
  for (int i = spStatus; i < kPanels; ++i) panels_[i]->setObjectName(PanelName(TPanel(i)));
  // Made after the panels, so that it lies over panel 0.
  statusProgressBar_ = new QProgressBar(this);
  statusProgressBar_->setTextVisible(false);
  statusProgressBar_->setRange(0, 100);
  statusProgressBar_->hide();
  statusProgress_ = TQtProgressBar(statusProgressBar_);
  StatusBarResize();
}

void TMainStatusBar::ShowStatusText(const std::string& text) {
  panels_[spStatus]->setText(ToQt(text));
  repaint();
}

void TMainStatusBar::SetStatusPanelText(TPanel panel, const std::string& text) {
  // Only panels 1 to 4 are set here; spStatus and out-of-range values are ignored, since the
  // status label goes through ShowStatusText.
  if (panel <= spStatus || panel >= kPanels) return;
  panels_[panel]->setText(ToQt(text));
  StatusBarResize();
}

QString TMainStatusBar::PanelName(TPanel panel) {
  return QStringLiteral("StatusPanel%1").arg(static_cast<int>(panel));
}

void TMainStatusBar::resizeEvent(QResizeEvent* event) {
  StatusBarResize();
  QStatusBar::resizeEvent(event);
}

void TMainStatusBar::StatusBarResize() {
  for (int i = spEmpty; i < kPanels; ++i) {
    QLabel* p = panels_[i];
    const QString text = p->text();
    // One extra pixel per character, plus the frame and four pixels when there is text: with
    // "Admin" measuring 40 pixels and a frame of 1, the panel is 40 + 5 + 2 + 4 = 51 wide; an
    // empty text gives width 0 and a hidden panel.
    const int width = fontMetrics().horizontalAdvance(text) + static_cast<int>(text.size());
    p->setFixedWidth(width + (text.isEmpty() ? 0 : 2 * p->frameWidth() + 4));
    p->setVisible(!text.isEmpty());
  }
  // The bar spans the status label's width from two pixels down; it is skipped while the progress
  // bar does not exist yet.
  if (statusProgressBar_)
    statusProgressBar_->setGeometry(0, 2, panels_[spStatus]->width(), height() - 2);
}

}  // namespace app
