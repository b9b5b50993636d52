/*
 * Emits the label's mouse enter and leave as signals carrying the image, after the base handling.
 */
#include "app/paramspanel/HLImage.h"

namespace app {

THLImage::THLImage(QWidget* parent) : QLabel(parent) { setAlignment(Qt::AlignCenter); }

void THLImage::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  emit MouseEnter(this);
}

void THLImage::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  emit MouseLeave(this);
}

}  // namespace app
