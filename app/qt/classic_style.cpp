#include "classic_style.h"

#include <QPainter>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>

namespace quorvel::qt {

namespace {

// The classic track bar's layout, in pixels from the control's top and sides (its default thumb,
// 21 pixels long, and the channel four pixels high).
constexpr int kChannelInset = 8;
constexpr int kChannelTop = 9;
constexpr int kChannelHeight = 4;
constexpr int kThumbWidth = 11;
constexpr int kThumbTop = 3;
constexpr int kThumbHeight = 19;  // its point included
constexpr int kTicksTop = 25;
constexpr int kTickLength = 3;
constexpr int kEndTickLength = 4;  // the ticks at both ends of the range

const QStyleOptionSlider* TrackBar(QStyle::ComplexControl control,
                                   const QStyleOptionComplex* option) {
  if (control != QStyle::CC_Slider) return nullptr;
  const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
  if (!slider || slider->orientation != Qt::Horizontal ||
      slider->tickPosition != QSlider::TicksBelow) {
    return nullptr;
  }
  return slider;
}

QRect Channel(const QStyleOptionSlider& slider) {
  const QRect& r = slider.rect;
  return {r.x() + kChannelInset, r.y() + kChannelTop, r.width() - 2 * kChannelInset,
          kChannelHeight};
}

// Left edge of the thumb, from the channel's left, for `value`: QSlider turns a mouse position
// back into a value with the inverse of this mapping.
int ThumbOffset(const QStyleOptionSlider& slider, int value) {
  return QStyle::sliderPositionFromValue(slider.minimum, slider.maximum, value,
                                         Channel(slider).width() - kThumbWidth, slider.upsideDown);
}

// The channel's sunken edge, two lines on each side, which is all of its height.
void DrawChannel(const QStyleOptionSlider& slider, QPainter* painter) {
  const QRect outer = Channel(slider);
  const QRect inner = outer.adjusted(1, 1, -1, -1);
  const QPalette& palette = slider.palette;
  const auto edge = [painter](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    painter->setPen(topLeft);
    painter->drawLine(r.left(), r.bottom() - 1, r.left(), r.top());
    painter->drawLine(r.left(), r.top(), r.right() - 1, r.top());
    painter->setPen(bottomRight);
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    painter->drawLine(r.right(), r.bottom(), r.right(), r.top());
  };
  edge(outer, palette.dark().color(), palette.light().color());
  edge(inner, palette.shadow().color(), palette.midlight().color());
}

void DrawTicks(const QStyleOptionSlider& slider, QPainter* painter) {
  const QRect channel = Channel(slider);
  const int top = slider.rect.y() + kTicksTop;
  const auto tick = [&](int value, int length) {
    const int x = channel.x() + ThumbOffset(slider, value) + kThumbWidth / 2;
    painter->drawLine(x, top, x, top + length - 1);
  };
  painter->setPen(slider.palette.windowText().color());
  tick(slider.minimum, kEndTickLength);
  tick(slider.maximum, kEndTickLength);
  const int interval = slider.tickInterval > 0 ? slider.tickInterval : slider.pageStep;
  if (interval <= 0) return;
  // Every multiple of the interval strictly between the ends, as the track bar counts them.
  for (int value = slider.minimum + interval; value < slider.maximum; value += interval) {
    tick(value, kTickLength);
  }
}

}  // namespace

ClassicStyle::ClassicStyle(QStyle* base) : QProxyStyle(base) {}

QRect ClassicStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                   SubControl subControl, const QWidget* widget) const {
  if (const QStyleOptionSlider* slider = TrackBar(control, option)) {
    const QRect channel = Channel(*slider);
    switch (subControl) {
      case SC_SliderGroove:
        return channel;
      case SC_SliderHandle:
        return {channel.x() + ThumbOffset(*slider, slider->sliderPosition),
                slider->rect.y() + kThumbTop, kThumbWidth, kThumbHeight};
      case SC_SliderTickmarks:
        return {channel.x(), slider->rect.y() + kTicksTop, channel.width(), kEndTickLength};
      default:
        break;
    }
  }
  return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QStyle::SubControl ClassicStyle::hitTestComplexControl(ComplexControl control,
                                                       const QStyleOptionComplex* option,
                                                       const QPoint& position,
                                                       const QWidget* widget) const {
  if (const QStyleOptionSlider* slider = TrackBar(control, option)) {
    // The thumb where it is drawn; anywhere else in the control pages toward the click, as in
    // the track bar.
    if (subControlRect(control, option, SC_SliderHandle, widget).contains(position)) {
      return SC_SliderHandle;
    }
    return slider->rect.contains(position) ? SC_SliderGroove : SC_None;
  }
  return QProxyStyle::hitTestComplexControl(control, option, position, widget);
}

void ClassicStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
  if (const QStyleOptionSlider* slider = TrackBar(control, option)) {
    painter->save();
    if (slider->subControls & SC_SliderGroove) {
      DrawChannel(*slider, painter);
    }
    if (slider->subControls & SC_SliderTickmarks) DrawTicks(*slider, painter);
    painter->restore();
    if (slider->subControls & SC_SliderHandle) {
      // The base style draws the pointed thumb (and the focus frame) in the handle's rectangle,
      // which it asks this style for.
      QStyleOptionSlider handle = *slider;
      handle.subControls = SC_SliderHandle;
      QProxyStyle::drawComplexControl(control, &handle, painter, widget);
    }
    return;
  }
  if (control == CC_ComboBox) {
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    if (combo && !combo->editable && (combo->state & State_HasFocus) &&
        combo->currentText.isEmpty() && combo->currentIcon.isNull()) {
      // Nothing chosen, nothing to highlight: the focus shows as the dotted frame alone.
      QStyleOptionComboBox plain = *combo;
      plain.state &= ~State_HasFocus;
      QProxyStyle::drawComplexControl(control, &plain, painter, widget);
      QStyleOptionFocusRect focus;
      focus.QStyleOption::operator=(*combo);
      focus.rect = subElementRect(SE_ComboBoxFocusRect, combo, widget);
      focus.backgroundColor = combo->palette.base().color();
      drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
      return;
    }
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

}  // namespace quorvel::qt
