// The classic Windows look on top of Qt's "Windows" style, where that style departs from the
// native controls the window is designed with.
#pragma once

#include <QProxyStyle>

namespace quorvel::qt {

// - A horizontal slider with its tick marks below is laid out as the classic track bar is: the
//   channel and the thumb near the top, the tick marks under the thumb's point. Qt centres them
//   in the control's height, which puts the ticks of one of the window's overlapping sliders
//   over the next one.
// - A drop-down list that shows no choice has nothing to highlight while it has the focus.
class ClassicStyle : public QProxyStyle {
 public:
  // Takes ownership of `base`.
  explicit ClassicStyle(QStyle* base);

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                       SubControl subControl, const QWidget* widget = nullptr) const override;
  SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   const QPoint& position,
                                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
};

}  // namespace quorvel::qt
