#include "app/protocol/ProtocolRouter.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <vector>

#include "model/uparams.h"

namespace app {

TProtocolRouter::TProtocolRouter(const model::TProgramParamsUrv& params, QMdiArea* area)
    : params_(params), area_(area) {}

void TProtocolRouter::AddMessage(uint8_t kind, const std::string& text) {
  if (!params_.ProtocolShows(kind)) return;
  if (!shown_) {
    held_.push_back({kind, text});
    return;
  }
  if (!protocolForm_) {
    protocolForm_ = new TFormProtocol;
    QObject::connect(protocolForm_, &TMdiChildForm::Closing, protocolForm_,
                     [this] { protocolForm_ = nullptr; });
    area_->addSubWindow(protocolForm_);
    PlaceProtocolWindow();
    // A maximised window stays maximised and active, with the new strip in front of it: the
    // area would maximise a window shown over it in its place and bring it back at its old size.
    QMdiSubWindow* maximized = area_->activeSubWindow();
    if (maximized && !maximized->isMaximized()) maximized = nullptr;
    const bool maximizes = !area_->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    if (maximized) area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    protocolForm_->show();
    if (maximized) {
      area_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, !maximizes);
      area_->setActiveSubWindow(maximized);
      protocolForm_->raise();
    }
    emit ProtocolWindowOpened(protocolForm_);
  }
  protocolForm_->AddMessage(kind, text);
}

void TProtocolRouter::ShowHeldMessages() {
  shown_ = true;
  std::vector<THeldMessage> held;
  held.swap(held_);
  for (const auto& m : held) AddMessage(m.Kind, m.Text);
}

void TProtocolRouter::PlaceProtocolWindow() {
  if (!protocolForm_) return;
  constexpr int kHeight = 150;
  // Along the bottom of the MDI area, beside the parameter panel.
  // A maximised or minimised protocol window keeps the state the user gave it.
  if (protocolForm_->isMaximized() || protocolForm_->isMinimized()) return;
  const QSize area = area_->viewport()->size();
  protocolForm_->setGeometry(0, std::max(0, area.height() - kHeight), area.width(), kHeight);
}

}  // namespace app
