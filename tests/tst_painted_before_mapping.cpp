// A box on a real X screen is whole from the moment the server maps it: read back from the screen
// before the program has had a single turn of its event loop, it is already the box as Qt paints
// it; and Qt's own painting over it is the box as ever.

#include "controls/message_box.h"

#include <QScreen>
#include <QTest>

class TestPaintedBeforeMapping : public QObject
{
    Q_OBJECT

private slots:
    void boxIsWholeBeforeTheProgramPaintsIt_data();
    void boxIsWholeBeforeTheProgramPaintsIt();
};

namespace {

QImage onScreen(QWidget &window)
{
    // On Qt's own connection: the server has done everything asked before it answers.
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestPaintedBeforeMapping::boxIsWholeBeforeTheProgramPaintsIt_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    QTest::newRow("a failure in one line")
        << int(QMessageBox::Critical) << QStringLiteral("ファイルに書き込めません。");
    QTest::newRow("a note that wraps over many lines")
        << int(QMessageBox::Warning)
        << QStringLiteral(
               "観察者の画面は刺激より狭く、刺激の一部が画面の外にはみ出して見えません。")
               .repeated(12);
}

void TestPaintedBeforeMapping::boxIsWholeBeforeTheProgramPaintsIt()
{
    QFETCH(int, icon);
    QFETCH(QString, text);
    MessageBox box(QMessageBox::Icon(icon), QStringLiteral("lightness"), text);
    box.show();
    // No event has been handled since: Qt has not painted the box yet.
    const QImage first = onScreen(box);
    const QImage painted = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!first.isNull());
    QCOMPARE(first.size(), painted.size());
    QVERIFY2(first == painted, "the box on the screen before Qt painted it");

    // Qt's own painting, over it, is the box as before: its button now shows that it has the
    // keyboard.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::qWait(200);
    QVERIFY2(onScreen(box) == box.grab().toImage().convertToFormat(QImage::Format_RGB32),
             "the box on the screen once Qt has painted it");
}

QTEST_MAIN(TestPaintedBeforeMapping)
#include "tst_painted_before_mapping.moc"
