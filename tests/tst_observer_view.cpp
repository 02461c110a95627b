// The observer's view within the program (offscreen): it follows every drawing of the window's
// images, its ↑/↓ step the comparison, a failure they cause is shown over the experimenter's
// window, and when its screen goes away it closes and the experimenter is told once; its texts are
// shown whole on a small screen too.

#include "app/interface_language.h"
#include "controls/error_box.h"
#include "controls/message_box.h"
#include "experiment/observer_texts.h"
#include "observer_view/observer_view.h"
#include "tests/expected_stimulus.h"
#include "window/experiment_window.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>

class TestObserverView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void followsTheWindowAndStepsTheComparison();
    void aFailureIsShownOverTheExperimentersWindow();
    void whenItsScreenGoesAwayItClosesAndSaysSoOnce();
    void aKeyItTakesIsNoShortcut_data();
    void aKeyItTakesIsNoShortcut();
    void onlyTheStimuliAreRepaintedAsTheyComeAndGo_data();
    void onlyTheStimuliAreRepaintedAsTheyComeAndGo();
    void theInstructionIsShownWhole_data();
    void theInstructionIsShownWhole();

private:
    std::unique_ptr<ExperimentWindow> m_window;
    ObserverView *m_view = nullptr;
};

void TestObserverView::init()
{
    m_window = std::make_unique<ExperimentWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->showObserverView(QGuiApplication::primaryScreen(), 100);
    m_view = m_window->observerView();
    QVERIFY(m_view);
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestObserverView::cleanup()
{
    m_window.reset();
    ErrorBox::setPresenterForTesting({});
}

void TestObserverView::followsTheWindowAndStepsTheComparison()
{
    QVERIFY(m_view->isFullScreen());
    QCOMPARE(m_view->cursor().shape(), Qt::BlankCursor);
    QTest::keyClick(m_view, Qt::Key_Up);
    QTest::keyClick(m_view, Qt::Key_Up);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("52"));
    QTest::keyClick(m_view, Qt::Key_Return); // no trial
    QTest::keyClick(m_view, Qt::Key_7);      // no typing
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("52"));

    // What the view paints is what the window's images hold (on a view as large as a screen of
    // 1280 x 1024: the offscreen screen is smaller than the two stimuli).
    m_view->showNormal();
    m_view->setGeometry(0, 0, 1280, 1024);
    const QImage painted = m_view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = m_view->stimulusArea();
    QCOMPARE(area, QRect(228, 312, 824, 400));
    COMPARE_IMAGE(painted.copy(QRect(area.topLeft(), QSize(400, 400))), defaultSquare(50, 140));
    COMPARE_IMAGE(painted.copy(QRect(area.topLeft() + QPoint(424, 0), QSize(400, 400))),
                  defaultSquare(255, 52));
    QCOMPARE(painted.pixel(area.left() + 410, area.top() + 10), qRgb(100, 100, 100));
}

void TestObserverView::aFailureIsShownOverTheExperimentersWindow()
{
    m_window->ui.comparisonSurroundField->setText(QStringLiteral("a"));
    m_view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_view));
    QWidget *over = nullptr;
    QString said;
    QTimer::singleShot(0, this, [&] {
        if (auto *box = qobject_cast<MessageBox *>(QApplication::activeModalWidget())) {
            over = box->parentWidget();
            said = box->text();
            box->accept();
        }
    });
    QTest::keyClick(m_view, Qt::Key_Up);
    QCOMPARE(said, QStringLiteral("'a' は整数ではありません."));
    QCOMPARE(over, static_cast<QWidget *>(m_window.get()));
}

void TestObserverView::whenItsScreenGoesAwayItClosesAndSaysSoOnce()
{
    // The offscreen screen is narrower than the stimuli: that was said when the view opened.
    const auto screenLostBoxes = [this] {
        QList<MessageBox *> boxes;
        for (MessageBox *box : m_window->findChildren<MessageBox *>())
            if (box->text().startsWith(QStringLiteral("観察者の画面がなくなりました")))
                boxes << box;
        return boxes;
    };
    emit qApp->screenRemoved(QGuiApplication::primaryScreen());
    QTRY_VERIFY(!m_window->observerView());
    QCOMPARE(screenLostBoxes().size(), 1);
    QVERIFY(screenLostBoxes().first()->isVisible());
    // The session goes on in the window.
    QTest::keyClick(m_window->ui.comparisonField, Qt::Key_Up);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("51"));
    QTest::mouseClick(m_window->ui.nextTrialButton, Qt::LeftButton);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("50"));
    QCOMPARE(screenLostBoxes().size(), 1);
}

void TestObserverView::aKeyItTakesIsNoShortcut_data()
{
    QTest::addColumn<bool>("paced");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("taken");
    QTest::newRow("up") << false << int(Qt::Key_Up) << true;
    QTest::newRow("down") << false << int(Qt::Key_Down) << true;
    QTest::newRow("page up, not paced") << false << int(Qt::Key_PageUp) << false;
    QTest::newRow("return, not paced") << false << int(Qt::Key_Return) << false;
    QTest::newRow("page down, paced") << true << int(Qt::Key_PageDown) << true;
    QTest::newRow("return, paced") << true << int(Qt::Key_Return) << true;
    QTest::newRow("space, paced") << true << int(Qt::Key_Space) << true;
    QTest::newRow("a digit, paced") << true << int(Qt::Key_7) << false;
}

void TestObserverView::aKeyItTakesIsNoShortcut()
{
    QFETCH(bool, paced);
    QFETCH(int, key);
    QFETCH(bool, taken);
    m_view->setPaced(paced);
    // Qt asks the focused widget first; a key it overrides is never looked up among shortcuts.
    QKeyEvent override(QEvent::ShortcutOverride, key, Qt::NoModifier);
    override.ignore();
    QCoreApplication::sendEvent(m_view, &override);
    QCOMPARE(override.isAccepted(), taken);
}

void TestObserverView::onlyTheStimuliAreRepaintedAsTheyComeAndGo_data()
{
    // What the view shows, and what it shows then.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("whole"); // the whole view repainted, not only the stimuli's area
    QTest::newRow("the stimuli taken away") << "stimuli"
                                            << "background" << false;
    QTest::newRow("the next stimuli") << "background"
                                      << "stimuli" << false;
    QTest::newRow("the comparison on the other side") << "stimuli"
                                                      << "left" << false;
    QTest::newRow("the other side while the background stands") << "background"
                                                                << "left" << false;
    QTest::newRow("a text") << "stimuli"
                            << "text" << true;
    QTest::newRow("the stimuli after a text") << "text"
                                              << "stimuli" << true;
}

void TestObserverView::onlyTheStimuliAreRepaintedAsTheyComeAndGo()
{
    // A whole screen takes the display server many times as long as the stimuli's area: at the
    // observer's Enter the stimuli would stand that much longer.
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, whole);
    const auto show = [this](const QString &what) {
        if (what == QStringLiteral("stimuli"))
            m_view->showStimuli();
        else if (what == QStringLiteral("background"))
            m_view->showBackground();
        else if (what == QStringLiteral("left"))
            m_view->setComparisonPosition(ComparisonPosition::Left);
        else
            m_view->showText(QStringLiteral("終わりました。"));
    };
    m_view->showNormal();
    m_view->setGeometry(0, 0, 1280, 1024);
    show(before);
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QCoreApplication::processEvents();
    struct Painted : QObject
    {
        QRegion region;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } painted;
    m_view->installEventFilter(&painted);
    show(after);
    QCoreApplication::processEvents();
    m_view->removeEventFilter(&painted);

    if (whole)
        QCOMPARE(painted.region, QRegion(m_view->rect()));
    else if (before == QStringLiteral("background") && after == QStringLiteral("left"))
        QVERIFY2(painted.region.isEmpty(), "the background alone repainted");
    else
        QCOMPARE(painted.region, QRegion(m_view->stimulusArea()));
}

void TestObserverView::theInstructionIsShownWhole_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QSize>("size"); // the view's, in Qt's pixels
    QTest::newRow("Japanese on 1280 × 1024") << QStringLiteral("ja") << QSize(1280, 1024);
    QTest::newRow("English on 1280 × 1024") << QStringLiteral("en") << QSize(1280, 1024);
    QTest::newRow("English on 640 × 480 at Qt's scale 1.5")
        << QStringLiteral("en") << QSize(427, 320);
    QTest::newRow("Japanese on 640 × 480 at Qt's scale 2")
        << QStringLiteral("ja") << QSize(320, 240);
    QTest::newRow("English on 640 × 480 at Qt's scale 2")
        << QStringLiteral("en") << QSize(320, 240);
}

void TestObserverView::theInstructionIsShownWhole()
{
    QFETCH(QString, language);
    QFETCH(QSize, size);
    QVERIFY(speak(language));
    const auto inJapaneseAgain = qScopeGuard([] { (void)speak(QStringLiteral("ja")); });
    m_view->showNormal();
    m_view->setGeometry(QRect(QPoint(), size));
    m_view->showText(observerInstruction());
    const QImage painted = m_view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The text's ink stands clear of every edge: nothing of it is cut off.
    QRect ink;
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            if (painted.pixel(x, y) != qRgb(100, 100, 100))
                ink |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!ink.isEmpty());
    QVERIFY2(painted.rect().adjusted(1, 1, -1, -1).contains(ink),
             qPrintable(QStringLiteral("ink at %1,%2 %3×%4")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())));
}

QTEST_MAIN(TestObserverView)
#include "tst_observer_view.moc"
