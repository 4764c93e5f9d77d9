// SPDX-License-Identifier: MIT
#pragma once

#include <QProxyStyle>

// The application's style, with the keyboard focus always shown. Styles
// such as Fusion draw the focus only once the keyboard has moved it, and a
// default button looks the same with and without it; the window must show
// where Space and Tab act from the start. The button and the progress bar,
// which most styles never mark, get the style's own focus frame.
class FocusCueStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
};
