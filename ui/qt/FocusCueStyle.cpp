// SPDX-License-Identifier: MIT
#include "FocusCueStyle.h"

#include <QStyleOptionFocusRect>

void FocusCueStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
  // Every focus frame is drawn as if the keyboard had moved the focus, so styles that wait for
  // that show it from the start.
  if (element == PE_FrameFocusRect && option != nullptr) {
    if (const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option)) {
      QStyleOptionFocusRect shown = *focus;
      shown.state |= State_KeyboardFocusChange;
      QProxyStyle::drawPrimitive(element, &shown, painter, widget);
      return;
    }
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FocusCueStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  // After the style's own drawing, a focused push button or progress bar gets a focus frame on
  // top.
  if ((element != CE_PushButton && element != CE_ProgressBar) || option == nullptr ||
      !(option->state & State_HasFocus)) {
    return;
  }
  QStyleOptionFocusRect focus;
  focus.QStyleOption::operator=(*option);
  focus.backgroundColor = option->palette.color(QPalette::Window);
  if (element == CE_PushButton) {
    // A button's frame uses the style's focus rectangle, while a progress bar keeps its whole
    // rect.
    focus.rect = subElementRect(SE_PushButtonFocusRect, option, widget);
  }
  // The call goes through this class's drawPrimitive, so the keyboard flag above is added.
  drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
}
