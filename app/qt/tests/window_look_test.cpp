// How the real TMainForm looks in the classic style, checked on what is drawn: the sliders laid
// out as the classic track bar (and hit where they are drawn), the drop-down list's open list in
// the window's font, and no highlight while the list shows no choice.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QStyleOptionSlider>
#include <QTest>
#include <memory>

#include "form_builder.h"
#include "main_form.h"

using quorvel::qt::TMainForm;

namespace {

// The slider's options as QSlider fills them in to paint itself (its own filling is protected).
QStyleOptionSlider OptionOf(const QSlider* slider) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  // SC_All makes the style lay out every part, so one option serves any SubControl or HitAt query.
  option.subControls = QStyle::SC_All;
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.tickPosition = slider->tickPosition();
  option.tickInterval = slider->tickInterval();
  // Exactly one flip makes it upside down: inverted appearance in a left-to-right window gives
  // true, while inverted in a right-to-left window gives false, because the two flips cancel.
  option.upsideDown = slider->invertedAppearance() != (option.direction == Qt::RightToLeft);
  // The handle is placed from sliderPosition, which can differ from value while a drag is under
  // way, so both are copied.
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.singleStep = slider->singleStep();
  option.pageStep = slider->pageStep();
  return option;
}

QRect SubControl(QSlider* slider, QStyle::SubControl part) {
  const QStyleOptionSlider option = OptionOf(slider);
  // The rectangle is in the slider's own coordinates and comes from the slider's style, the same
  // layout it paints from.
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, part, slider);
}

QStyle::SubControl HitAt(QSlider* slider, QPoint point) {
  const QStyleOptionSlider option = OptionOf(slider);
  // The same question the style answers when the slider handles a mouse press.
  return slider->style()->hitTestComplexControl(QStyle::CC_Slider, &option, point, slider);
}

// What the widget draws on its own, over a background no style uses.
QImage Drawn(QWidget* widget) {
  QImage image(widget->size(), QImage::Format_RGB32);
  image.fill(QColor(1, 2, 3));
  // Only DrawChildren is passed, leaving out the window background, so pixels the widget does not
  // paint keep the fill colour.
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

bool IsDrawn(const QImage& image, int x, int y) {
  // A pixel the widget paints in exactly the fill colour would count as not drawn.
  return image.pixelColor(x, y) != QColor(1, 2, 3);
}

// The smallest rectangle holding every pixel drawn within `rows`.
QRect DrawnBounds(const QImage& image, int firstRow, int lastRow) {
  // A null QRect joined with another gives that other rectangle, so the result stays empty when
  // nothing is drawn; pixels at (3,5) and (7,6) give QRect(3,5,5,2).
  QRect bounds;
  for (int y = firstRow; y <= lastRow; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (IsDrawn(image, x, y)) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

bool HasColor(const QImage& image, const QRect& area, const QColor& color) {
  // bottom() and right() are inclusive, so the last row and column are checked; the first matching
  // pixel returns.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) == color) return true;
    }
  }
  return false;
}

}  // namespace

class WindowLookTest : public QObject {
  Q_OBJECT

 private:
  // Made in init and destroyed in cleanup, so each test slot starts from a new window.
  std::unique_ptr<TMainForm> form_;

  template <typename T>
  T* Find(const char* name) {
    // A missing control aborts the whole run instead of failing one test, since every later step
    // would use a null pointer.
    T* widget = form_->findChild<T*>(QString::fromLatin1(name));
    if (!widget) qFatal("no control %s", name);
    return widget;
  }

  // Moves a rectangle from the widget's coordinates into its parent's; it holds only for the
  // widget's direct parent.
  QRect InParent(QWidget* widget, const QRect& rect) { return rect.translated(widget->pos()); }

 private slots:
  void initTestCase() { quorvel::qt::SetUpApplication(); }

  void init() {
    // A new window per test keeps one test's slider values and list items out of the next; waiting
    // until it is exposed gives the real on-screen geometry.
    form_ = std::make_unique<TMainForm>();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }

  void cleanup() { form_.reset(); }

  void slidersAreLaidOutAsTheClassicTrackBar_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::newRow("brightness at the start") << "tbBright" << 0;
    QTest::newRow("brightness in the middle") << "tbBright" << 128;
    QTest::newRow("contrast at the end") << "tbContrast" << 255;
  }

  void slidersAreLaidOutAsTheClassicTrackBar() {
    QFETCH(QString, name);
    QFETCH(int, value);
    auto* slider = Find<QSlider>(qPrintable(name));
    // Set before reading the parts, since the handle's rectangle follows the value.
    slider->setValue(value);
    const QRect groove = SubControl(slider, QStyle::SC_SliderGroove);
    const QRect handle = SubControl(slider, QStyle::SC_SliderHandle);
    const QRect ticks = SubControl(slider, QStyle::SC_SliderTickmarks);

    // The channel near the top, the thumb across it, the ticks under the thumb.
    QVERIFY2(groove.bottom() < slider->height() / 3, qPrintable(name));
    QVERIFY(handle.top() < groove.top() && handle.bottom() > groove.bottom());
    QVERIFY(ticks.top() > handle.bottom());
    QVERIFY(slider->rect().contains(handle) && slider->rect().contains(ticks));
    // The thumb stays inside the channel's width even at 0 and 255.
    QVERIFY(groove.left() <= handle.left() && handle.right() <= groove.right());

    // Drawn where laid out: the channel's rows carry it end to end, and nothing is drawn below
    // the ticks, where the next row of the window lies.
    const QImage image = Drawn(slider);
    for (int x : {groove.left(), groove.center().x(), groove.right()}) {
      QVERIFY2(IsDrawn(image, x, groove.center().y()), qPrintable(QString::number(x)));
    }
    // Below the thumb only the ticks should be drawn, so everything found there must fall inside
    // the tick rectangle; on failure it prints the drawn bounds as "x,y wxh".
    const QRect ticksDrawn = DrawnBounds(image, handle.bottom() + 1, image.height() - 1);
    QVERIFY(!ticksDrawn.isEmpty());
    QVERIFY2(ticks.contains(ticksDrawn), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                        .arg(ticksDrawn.x())
                                                        .arg(ticksDrawn.y())
                                                        .arg(ticksDrawn.width())
                                                        .arg(ticksDrawn.height())));
  }

  void overlappingSlidersKeepTheirTicksOutOfTheNextRow() {
    auto* bright = Find<QSlider>("tbBright");
    auto* contrast = Find<QSlider>("tbContrast");
    auto* light = Find<QWidget>("cbLight");
    // A shared parent puts both geometries, and the following row's position, in the same
    // coordinates.
    QCOMPARE(bright->parentWidget(), contrast->parentWidget());
    // The window's layout overlaps the two sliders; each one's ticks stay clear of what is below.
    QVERIFY(bright->geometry().intersects(contrast->geometry()));
    // Each slider's tick rectangle is moved into the parent's coordinates and must end above the
    // next control down: contrast for brightness, cbLight for contrast.
    QVERIFY(InParent(bright, SubControl(bright, QStyle::SC_SliderTickmarks)).bottom() <
            contrast->y());
    QVERIFY(InParent(contrast, SubControl(contrast, QStyle::SC_SliderTickmarks)).bottom() <
            light->y());
  }

  void tickMarksSitUnderTheThumbAtTheirValues() {
    auto* slider = Find<QSlider>("tbBright");
    // Values 0, 20, and so on up to 240, thirteen in all; 260 is past 255 and ends the loop.
    for (int value = 0; value <= 255; value += 20) {
      slider->setValue(value);
      const QRect handle = SubControl(slider, QStyle::SC_SliderHandle);
      const QImage image = Drawn(slider);
      const int tickRow = SubControl(slider, QStyle::SC_SliderTickmarks).top();
      QVERIFY2(IsDrawn(image, handle.center().x(), tickRow), qPrintable(QString::number(value)));
      // An undrawn pixel two to the left shows the tick is a thin mark centred on the thumb, not a
      // wide band.
      QVERIFY(!IsDrawn(image, handle.center().x() - 2, tickRow));
    }
  }

  void thumbIsHitWhereItIsDrawn_data() {
    QTest::addColumn<int>("value");
    QTest::newRow("start") << 0;
    QTest::newRow("middle") << 128;
    QTest::newRow("end") << 255;
  }

  void thumbIsHitWhereItIsDrawn() {
    QFETCH(int, value);
    auto* slider = Find<QSlider>("tbContrast");
    slider->setValue(value);
    const QRect groove = SubControl(slider, QStyle::SC_SliderGroove);
    // Above the channel only the thumb is drawn.
    const QRect thumb = DrawnBounds(Drawn(slider), 0, groove.top() - 1);
    QVERIFY(!thumb.isEmpty());
    QCOMPARE(thumb.left(), SubControl(slider, QStyle::SC_SliderHandle).left());
    QCOMPARE(thumb.right(), SubControl(slider, QStyle::SC_SliderHandle).right());

    QCOMPARE(HitAt(slider, thumb.center()), QStyle::SC_SliderHandle);
    // Two rows below the channel, at the thumb's left edge, is the thumb's lower part and still
    // hits the handle.
    QCOMPARE(HitAt(slider, QPoint(thumb.left(), groove.bottom() + 2)), QStyle::SC_SliderHandle);
    // At 0 the thumb may start where the channel starts, so the pixel to its left is only checked
    // when it lies inside the channel.
    if (thumb.left() > groove.left()) {
      QCOMPARE(HitAt(slider, QPoint(thumb.left() - 1, groove.center().y())),
               QStyle::SC_SliderGroove);
    }
    if (thumb.right() < groove.right()) {
      QCOMPARE(HitAt(slider, QPoint(thumb.right() + 1, groove.center().y())),
               QStyle::SC_SliderGroove);
    }
  }

  void draggingTheDrawnThumbMovesIt_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");  // the value dragged to: the channel's end or start
    QTest::newRow("to the end") << 128 << 255;
    QTest::newRow("to the start") << 128 << 0;
    QTest::newRow("from the start to the end") << 0 << 255;
  }

  void draggingTheDrawnThumbMovesIt() {
    QFETCH(int, from);
    QFETCH(int, to);
    auto* slider = Find<QSlider>("tbBright");
    slider->setValue(from);
    const QRect groove = SubControl(slider, QStyle::SC_SliderGroove);
    const QRect thumb = DrawnBounds(Drawn(slider), 0, groove.top() - 1);
    const QPoint grip = thumb.center();
    // A whole slider width in the drag's direction goes past the channel's end, so the value stops
    // at the limit: from 128 toward 255 it ends at exactly 255.
    const int distance = to > from ? slider->width() : -slider->width();
    QTest::mousePress(slider, Qt::LeftButton, {}, grip);
    // Built by hand so the move carries the left button as held, as a real drag does.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip.x() + distance, grip.y()),
                     slider->mapToGlobal(QPointF(grip.x() + distance, grip.y())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(grip.x() + distance, grip.y()));
    QCOMPARE(slider->value(), to);
  }

  void clickBesideTheThumbPagesTowardTheClick_data() {
    QTest::addColumn<int>("side");  // -1 left of the thumb, +1 right of it
    QTest::addColumn<bool>("onTicks");
    QTest::newRow("channel, left") << -1 << false;
    QTest::newRow("channel, right") << 1 << false;
    QTest::newRow("tick marks, left") << -1 << true;
  }

  void clickBesideTheThumbPagesTowardTheClick() {
    QFETCH(int, side);
    QFETCH(bool, onTicks);
    auto* slider = Find<QSlider>("tbBright");
    const QRect handle = SubControl(slider, QStyle::SC_SliderHandle);
    const int y = onTicks ? SubControl(slider, QStyle::SC_SliderTickmarks).center().y()
                          : SubControl(slider, QStyle::SC_SliderGroove).center().y();
    // Ten pixels beyond the thumb's edge, in the channel's row or the ticks' row.
    const QPoint point(side < 0 ? handle.left() - 10 : handle.right() + 10, y);
    QTest::mouseClick(slider, Qt::LeftButton, {}, point);
    // One click moves one page from 128, the value the test expects the new window to start at;
    // with page step p, a click on the left gives 128 − p.
    QCOMPARE(slider->value(), 128 + side * slider->pageStep());
  }

  void openListUsesTheWindowFontWithRowsThatFitIt() {
    auto* dll = Find<QComboBox>("dll");
    dll->clear();
    // Names with descenders, which rows too low for the font would cut.
    dll->addItems({"agency.dll", "gypsy_jpq.dll", "virtual_display.dll"});
    // No current item, with the list open.
    dll->setCurrentIndex(-1);
    dll->showPopup();
    QAbstractItemView* view = dll->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));

    const QFont windowFont = form_->font();
    // QFontInfo gives the font actually resolved rather than the one asked for, so the check is on
    // what is drawn.
    QCOMPARE(QFontInfo(view->font()).family(), QFontInfo(windowFont).family());
    QCOMPARE(QFontInfo(view->font()).pixelSize(), QFontInfo(windowFont).pixelSize());
    const QFontMetrics metrics(windowFont);
    const int rowHeight = quorvel::qt::DropDownRowHeight(metrics);
    QVERIFY(rowHeight >= metrics.height());
    // Rows are at least 13 pixels and grow with the font: a font height of 11 gives 13, while a
    // height of 16 gives 16.
    QCOMPARE(rowHeight, std::max(13, metrics.height()));
    for (int row = 0; row < dll->count(); ++row) {
      const QRect rect = view->visualRect(dll->model()->index(row, 0));
      QCOMPARE(rect.height(), rowHeight);
      // Every row shows whole in the open list.
      QVERIFY2(view->viewport()->rect().contains(rect), qPrintable(dll->itemText(row)));
    }
  }

  void rowHeightGrowsWithALargerFont() {
    QFont large = form_->font();
    large.setPixelSize(30);
    const QFontMetrics metrics(large);
    // At 30 pixels the font's height is above 13, so the row height is the font's height.
    QCOMPARE(quorvel::qt::DropDownRowHeight(metrics), metrics.height());
  }

  void listWithNoChoiceShowsNoHighlight() {
    auto* dll = Find<QComboBox>("dll");
    // Relies on the new window showing no choice in the list.
    QCOMPARE(dll->currentIndex(), -1);
    form_->activateWindow();
    dll->setFocus();
    // Focus and an active window are required, so that a missing highlight is not merely the
    // result of the list being unfocused.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QVERIFY(dll->hasFocus());
    QStyleOptionComboBox option;
    option.initFrom(dll);
    // A drop-down list is not editable, and the style places its text field from this option.
    option.editable = false;
    const QRect field = dll->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, dll);
    const QColor highlight = dll->palette().color(QPalette::Highlight);
    QVERIFY(!HasColor(Drawn(dll), field, highlight));

    // Once an item is chosen, the focused list highlights it as before.
    if (dll->count() == 0) dll->addItem(QStringLiteral("agency.dll"));
    dll->setCurrentIndex(0);
    QVERIFY(HasColor(Drawn(dll), field, highlight));
  }

  void openListWithNoChoiceHighlightsNoRow() {
    auto* dll = Find<QComboBox>("dll");
    dll->clear();
    dll->addItems({"agency.dll", "gypsy_jpq.dll"});
    dll->setCurrentIndex(-1);
    dll->showPopup();
    QAbstractItemView* view = dll->view();
    QVERIFY(QTest::qWaitForWindowExposed(view->window()));
    // Neither the selection nor the drawn rows may mark a row while nothing is chosen.
    QVERIFY(view->selectionModel()->selectedIndexes().isEmpty());
    const QImage image = view->viewport()->grab().toImage();
    QVERIFY(!HasColor(image, image.rect(), view->palette().color(QPalette::Highlight)));
  }

  void windowFontIsTahomaWhereInstalled() {
    // Skipped only when the font is neither at that file path nor known to the font database.
    if (!QFileInfo::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")) &&
        QFontDatabase::styles(QStringLiteral("Tahoma")).isEmpty()) {
      QSKIP("no Tahoma on this machine");
    }
    const QFont font = quorvel::qt::WindowFont();
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Tahoma"));
    // This is the pixel size asked for on the font, not the resolved one.
    QCOMPARE(font.pixelSize(), 11);
    QCOMPARE(QFontInfo(form_->font()).family(), QStringLiteral("Tahoma"));
  }
};

// The moc output must be included because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(WindowLookTest)
#include "window_look_test.moc"
