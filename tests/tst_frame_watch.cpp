// On a real X screen: when FrameWatch says that a frame has been shown, the display server has
// been handed it. A trial's onset is taken at that moment, so it may come neither while the frame
// is still being painted nor before the paint has been flushed to the server; and only a frame it
// was told to expect is reported, once.

#include "controls/frame_watch.h"

#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

// A widget of one colour.
class Flat : public QWidget
{
public:
    QColor colour = Qt::black;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), colour); }
};

QColor onScreen(QWidget &widget)
{
    // On Qt's own connection: the server has done everything it was handed before it answers.
    const QImage shown = widget.screen()->grabWindow(widget.winId(), 10, 10, 1, 1).toImage();
    return shown.isNull() ? QColor() : shown.pixelColor(0, 0);
}

} // namespace

class TestFrameWatch : public QObject
{
    Q_OBJECT

private slots:
    void shownOnceTheServerHoldsTheFrame_data();
    void shownOnceTheServerHoldsTheFrame();
};

void TestFrameWatch::shownOnceTheServerHoldsTheFrame_data()
{
    QTest::addColumn<QRect>("changed"); // what the new frame repaints, in the widget
    QTest::newRow("the whole widget") << QRect(0, 0, 400, 300);
    QTest::newRow("a part of it") << QRect(0, 0, 40, 30);
}

void TestFrameWatch::shownOnceTheServerHoldsTheFrame()
{
    QFETCH(QRect, changed);
    Flat widget;
    widget.setAttribute(Qt::WA_OpaquePaintEvent);
    widget.resize(400, 300);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    FrameWatch watch(&widget, &widget);
    QSignalSpy shown(&watch, &FrameWatch::shown);
    QList<QColor> onScreenWhenShown;
    connect(&watch, &FrameWatch::shown, this, [&] { onScreenWhenShown << onScreen(widget); });

    // A frame painted without being expected is not reported.
    widget.colour = Qt::red;
    widget.update(changed);
    QTRY_COMPARE(onScreen(widget), QColor(Qt::red));
    QTest::qWait(50);
    QCOMPARE(shown.size(), 0);

    widget.colour = Qt::blue;
    watch.expect();
    widget.update(changed);
    QTRY_COMPARE(shown.size(), 1);
    QCOMPARE(onScreenWhenShown, QList<QColor>{QColor(Qt::blue)});
    // Once: the next paint is not reported again.
    widget.colour = Qt::green;
    widget.update(changed);
    QTRY_COMPARE(onScreen(widget), QColor(Qt::green));
    QTest::qWait(50);
    QCOMPARE(shown.size(), 1);
}

QTEST_MAIN(TestFrameWatch)
#include "tst_frame_watch.moc"
