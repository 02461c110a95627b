// The experiment window driven as the experimenter and the observer drive it: trials, the
// presentation order, the observer's keys and typing, and what every unreadable field leaves.

#include "controls/error_box.h"
#include "tests/expected_stimulus.h"
#include "window/experiment_window.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The experimenter's number fields, for tables of cases.
enum class Field {
    Side,
    TestSurround,
    TestSquare,
    ComparisonSurround,
    AscendingStart,
    DescendingStart
};

// What a stimulus shows after a trial that failed part-way.
enum class Drawn { Unchanged, SurroundOnly, WholeStimulus };

} // namespace

Q_DECLARE_METATYPE(Field)
Q_DECLARE_METATYPE(Drawn)

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStringLiteral("Windows")); } // as the program
    void init();
    void cleanup();

    void firstTrialDrawsBothStimuli();
    void firstTrialShowsWithTheFieldSelected();
    void squareCorners_data();
    void squareCorners();
    void nextTrialRestartsFromTheStartValue();
    void startValuesAreHeldToGreyRange_data();
    void startValuesAreHeldToGreyRange();
    void orderSwitchStartsATrial();
    void choosingTheSelectedOrderStartsNothing();
    void arrowKeysStepTheComparison_data();
    void arrowKeysStepTheComparison();
    void typingRedrawsAfterEveryCharacter_data();
    void typingRedrawsAfterEveryCharacter();
    void refusedKeyRedrawsNothing();
    void liveFieldsShowAtTheNextStep();
    void unreadableFieldDuringATrial_data();
    void unreadableFieldDuringATrial();
    void unreadableFieldDuringAStep();
    void badTextInAnyField_data();
    void badTextInAnyField();
    void enterStartsATrialOnlyOnTheTrialButton();
    void orderSwitchHandsTheKeyboardBack_data();
    void orderSwitchHandsTheKeyboardBack();
    void orderKeysAtTheGroupsEdgeDoNothing();
    void tabEntersTheOrderGroupAtTheSelectedOrder_data();
    void tabEntersTheOrderGroupAtTheSelectedOrder();
    void noButtonIsDrawnAsADefaultButton();
    void failureStopsAHeldStepButton();
    void failureStopsAHeldKey();
    void tabOrder();
    void closeButtonAndAltC();

private:
    void startTrial() { QTest::mouseClick(m_window->ui.nextTrialButton, Qt::LeftButton); }
    void typeIntoComparison(const QString &text)
    {
        m_window->ui.comparisonField->selectAll();
        QTest::keyClicks(m_window->ui.comparisonField, text);
    }
    [[nodiscard]] QLineEdit *field(Field which) const
    {
        switch (which) {
        case Field::Side:
            return m_window->ui.sideField;
        case Field::TestSurround:
            return m_window->ui.testSurroundField;
        case Field::TestSquare:
            return m_window->ui.testSquareField;
        case Field::ComparisonSurround:
            return m_window->ui.comparisonSurroundField;
        case Field::AscendingStart:
            return m_window->ui.ascendingStartField;
        case Field::DescendingStart:
            return m_window->ui.descendingStartField;
        }
        return nullptr;
    }
    [[nodiscard]] const QImage &testImage() const { return m_window->ui.testImage->raster(); }
    [[nodiscard]] const QImage &comparisonImage() const
    {
        return m_window->ui.comparisonImage->raster();
    }

    std::unique_ptr<ExperimentWindow> m_window;
    QStringList m_captions;
    QStringList m_errors;
};

void TestWindow::init()
{
    QLocale::setDefault(QLocale::c());
    m_captions.clear();
    m_errors.clear();
    ErrorBox::setPresenterForTesting([this](const QString &caption, const QString &text) {
        m_captions << caption;
        m_errors << text;
    });
    m_window = std::make_unique<ExperimentWindow>();
}

void TestWindow::cleanup()
{
    m_window.reset();
    ErrorBox::setPresenterForTesting({});
}

void TestWindow::firstTrialDrawsBothStimuli()
{
    QVERIFY(m_errors.isEmpty());
    // Started without a recorder, the window says that nothing is recorded.
    QCOMPARE(m_window->ui.recordingStatus->text(), QStringLiteral("データの保存機能はありません"));
    QVERIFY(m_window->ui.recordingStatus->toolTip().isEmpty());
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("50"));
    COMPARE_IMAGE(testImage(), defaultSquare(50, 140));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, 50));
    QCOMPARE(m_window->focusWidget(), m_window->ui.comparisonField);
}

void TestWindow::firstTrialShowsWithTheFieldSelected()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QVERIFY(m_window->ui.comparisonField->hasFocus());
    QCOMPARE(m_window->ui.comparisonField->selectedText(), QStringLiteral("50"));

    // The screen shows the stimuli exactly as drawn, so nothing is said about it.
    QCoreApplication::processEvents();
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QMessageBox *>(window) || !window->isVisible());

    // Typing replaces the selected value at once.
    QTest::keyClicks(m_window->ui.comparisonField, QStringLiteral("7"));
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("7"));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, 7));
}

void TestWindow::squareCorners_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<int>("corner");
    QTest::addColumn<int>("length");

    QTest::newRow("60") << "60" << 170 << 60;
    QTest::newRow("61 rounds 30.5 down") << "61" << 170 << 61;
    QTest::newRow("63 rounds 31.5 up") << "63" << 168 << 63;
    QTest::newRow("1") << "1" << 200 << 1;
    QTest::newRow("0 draws no square") << "0" << 200 << 0;
    QTest::newRow("negative draws no square") << "-60" << 230 << 0;
    QTest::newRow("400 fills the image") << "400" << 0 << 400;
    QTest::newRow("401 overflows every side") << "401" << 0 << 400;
    QTest::newRow("largest side") << "2147483647" << 0 << 400;
    QTest::newRow("hexadecimal side") << "$3C" << 170 << 60;
}

void TestWindow::squareCorners()
{
    QFETCH(QString, side);
    QFETCH(int, corner);
    QFETCH(int, length);
    m_window->ui.sideField->setText(side);
    startTrial();
    QVERIFY(m_errors.isEmpty());
    COMPARE_IMAGE(testImage(), expectedStimulus(50, corner, length, 140));
    COMPARE_IMAGE(comparisonImage(), expectedStimulus(255, corner, length, 50));
}

void TestWindow::nextTrialRestartsFromTheStartValue()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    typeIntoComparison(QStringLiteral("120"));
    m_window->ui.testSquareField->setText(QStringLiteral("90"));
    COMPARE_IMAGE(testImage(), defaultSquare(50, 140)); // edits show only at the next trial

    startTrial();
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("50"));
    COMPARE_IMAGE(testImage(), defaultSquare(50, 90));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, 50));
    QCOMPARE(m_window->focusWidget(), m_window->ui.comparisonField);
    QCOMPARE(m_window->ui.comparisonField->selectedText(), QStringLiteral("50"));
}

void TestWindow::startValuesAreHeldToGreyRange_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("field");

    QTest::newRow("300") << "300"
                         << "255";
    QTest::newRow("-5") << "-5"
                        << "0";
    QTest::newRow("leading blank") << " 80"
                                   << "80";
    QTest::newRow("hexadecimal") << "$FF"
                                 << "255";
}

void TestWindow::startValuesAreHeldToGreyRange()
{
    QFETCH(QString, start);
    QFETCH(QString, field);
    m_window->ui.ascendingStartField->setText(start);
    startTrial();
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_window->ui.comparisonField->text(), field);
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, field.toInt()));
}

void TestWindow::orderSwitchStartsATrial()
{
    typeIntoComparison(QStringLiteral("120"));
    m_window->ui.descendingOrder->click();
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("245"));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, 245));

    m_window->ui.testSquareField->setText(QStringLiteral("100"));
    m_window->ui.ascendingOrder->click();
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("50"));
    COMPARE_IMAGE(testImage(), defaultSquare(50, 100));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, 50));
    QCOMPARE(m_window->focusWidget(), m_window->ui.comparisonField);
}

void TestWindow::choosingTheSelectedOrderStartsNothing()
{
    typeIntoComparison(QStringLiteral("120"));
    m_window->ui.testSquareField->setText(QStringLiteral("100"));
    m_window->ui.ascendingOrder->click();
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("120"));
    COMPARE_IMAGE(testImage(), defaultSquare(50, 140));
}

void TestWindow::arrowKeysStepTheComparison_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("presses");
    QTest::addColumn<int>("end");

    QTest::newRow("up from 50") << "50" << int(Qt::Key_Up) << 1 << 51;
    QTest::newRow("down from 50") << "50" << int(Qt::Key_Down) << 1 << 49;
    QTest::newRow("held up climbs one per press") << "50" << int(Qt::Key_Up) << 30 << 80;
    QTest::newRow("up stops at 255") << "254" << int(Qt::Key_Up) << 3 << 255;
    QTest::newRow("up at 255 stays") << "255" << int(Qt::Key_Up) << 1 << 255;
    QTest::newRow("down at 0 stays") << "0" << int(Qt::Key_Down) << 1 << 0;
    QTest::newRow("held down stops at 0") << "2" << int(Qt::Key_Down) << 5 << 0;
}

void TestWindow::arrowKeysStepTheComparison()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(int, presses);
    QFETCH(int, end);
    m_window->ui.ascendingStartField->setText(start);
    startTrial();

    for (int i = 0; i < presses; ++i)
        QTest::keyClick(m_window->focusWidget(), Qt::Key(key));

    QCOMPARE(m_window->focusWidget(), m_window->ui.comparisonField);
    QCOMPARE(m_window->ui.comparisonField->text(), QString::number(end));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, end));
    QVERIFY(m_errors.isEmpty());
}

void TestWindow::typingRedrawsAfterEveryCharacter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("greys");

    QTest::newRow("300 ends at 255")
        << "300" << QStringList{"3", "30", "255"} << QList<int>{3, 30, 255};
    QTest::newRow("-5 ends at 0") << "-5" << QStringList{"-", "0"} << QList<int>{0, 0};
    QTest::newRow("fraction draws black")
        << "1.5" << QStringList{"1", "1.", "1.5"} << QList<int>{1, 0, 0};
    QTest::newRow("leading plus") << "+9" << QStringList{"+", "+9"} << QList<int>{0, 9};
}

void TestWindow::typingRedrawsAfterEveryCharacter()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, greys);
    m_window->ui.comparisonField->selectAll();

    for (qsizetype i = 0; i < typed.size(); ++i) {
        QTest::keyClick(m_window->ui.comparisonField, typed.at(i).toLatin1());
        QCOMPARE(m_window->ui.comparisonField->text(), texts.at(i));
        COMPARE_IMAGE(comparisonImage(), defaultSquare(255, greys.at(i)));
    }
    QVERIFY(m_errors.isEmpty());
}

void TestWindow::refusedKeyRedrawsNothing()
{
    // A different surround would show if anything were redrawn.
    m_window->ui.comparisonSurroundField->setText(QStringLiteral("100"));
    QTest::keyClick(m_window->ui.comparisonField, Qt::Key_A);
    QTest::keyClick(m_window->ui.comparisonField, Qt::Key_Return);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("50"));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, 50));

    // Deleting the whole text draws black and leaves the field empty; ↑ then gives 1.
    m_window->ui.comparisonField->selectAll();
    QTest::keyClick(m_window->ui.comparisonField, Qt::Key_Delete);
    QCOMPARE(m_window->ui.comparisonField->text(), QString());
    COMPARE_IMAGE(comparisonImage(), defaultSquare(100, 0));
    QTest::keyClick(m_window->ui.comparisonField, Qt::Key_Up);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("1"));
}

void TestWindow::liveFieldsShowAtTheNextStep()
{
    m_window->ui.comparisonSurroundField->setText(QStringLiteral("128"));
    m_window->ui.sideField->setText(QStringLiteral("100"));
    m_window->ui.testSurroundField->setText(QStringLiteral("10"));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, 50)); // editing alone changes nothing

    QTest::keyClick(m_window->ui.comparisonField, Qt::Key_Up);
    COMPARE_IMAGE(comparisonImage(), expectedStimulus(128, 150, 100, 51));
    COMPARE_IMAGE(testImage(), defaultSquare(50, 140)); // the test waits for the next trial
}

void TestWindow::unreadableFieldDuringATrial_data()
{
    QTest::addColumn<Field>("unreadable");
    QTest::addColumn<QString>("comparisonBefore");
    QTest::addColumn<QString>("comparisonAfter");
    QTest::addColumn<Drawn>("testDrawn");
    QTest::addColumn<Drawn>("comparisonDrawn");
    QTest::addColumn<bool>("focusInField");

    // The comparison was moved to 120, so the trial's start value rewrites it and redraws the
    // comparison at once, before the test stimulus; that redraw's failure ends the trial.
    QTest::newRow("ascending start value")
        << Field::AscendingStart << "120"
        << "120" << Drawn::Unchanged << Drawn::Unchanged << false;
    QTest::newRow("comparison surround") << Field::ComparisonSurround << "120"
                                         << "50" << Drawn::Unchanged << Drawn::Unchanged << false;
    QTest::newRow("side") << Field::Side << "120"
                          << "50" << Drawn::Unchanged << Drawn::SurroundOnly << false;
    QTest::newRow("test surround") << Field::TestSurround << "120"
                                   << "50" << Drawn::Unchanged << Drawn::WholeStimulus << true;
    QTest::newRow("test square") << Field::TestSquare << "120"
                                 << "50" << Drawn::SurroundOnly << Drawn::WholeStimulus << true;
    // Already at the start value: nothing is redrawn until the trial's last step.
    QTest::newRow("comparison surround, value unchanged")
        << Field::ComparisonSurround << "50"
        << "50" << Drawn::WholeStimulus << Drawn::Unchanged << false;
    QTest::newRow("side, value unchanged")
        << Field::Side << "50"
        << "50" << Drawn::SurroundOnly << Drawn::Unchanged << false;
}

void TestWindow::unreadableFieldDuringATrial()
{
    QFETCH(Field, unreadable);
    QFETCH(QString, comparisonBefore);
    QFETCH(QString, comparisonAfter);
    QFETCH(Drawn, testDrawn);
    QFETCH(Drawn, comparisonDrawn);
    QFETCH(bool, focusInField);

    m_window->ui.testSurroundField->setText(QStringLiteral("80"));
    m_window->ui.testSquareField->setText(QStringLiteral("90"));
    m_window->ui.comparisonSurroundField->setText(QStringLiteral("200"));
    if (comparisonBefore != QStringLiteral("50"))
        typeIntoComparison(comparisonBefore);
    const QImage testBefore = testImage();
    const QImage comparisonBeforeImage = comparisonImage();
    field(unreadable)->setText(QStringLiteral("abc"));
    m_window->ui.nextTrialButton->setFocus();

    startTrial();

    QCOMPARE(m_errors, QStringList{QStringLiteral("'abc' は整数ではありません.")});
    QCOMPARE(m_window->ui.comparisonField->text(), comparisonAfter);
    const auto expected = [](Drawn drawn, const QImage &before, int surround, int square) {
        switch (drawn) {
        case Drawn::Unchanged:
            return before;
        case Drawn::SurroundOnly:
            return expectedStimulus(surround, 0, 0, -1);
        case Drawn::WholeStimulus:
            break;
        }
        return defaultSquare(surround, square);
    };
    COMPARE_IMAGE(testImage(), expected(testDrawn, testBefore, 80, 90));
    COMPARE_IMAGE(comparisonImage(), expected(comparisonDrawn, comparisonBeforeImage, 200, 50));
    QCOMPARE(m_window->focusWidget(), focusInField
                                          ? static_cast<QWidget *>(m_window->ui.comparisonField)
                                          : m_window->ui.nextTrialButton);

    // The window works on once the field is mended.
    field(unreadable)->setText(QStringLiteral("60"));
    startTrial();
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_window->focusWidget(), m_window->ui.comparisonField);
}

void TestWindow::unreadableFieldDuringAStep()
{
    // A bad side leaves the new surround without a square and the field holding its value.
    m_window->ui.comparisonSurroundField->setText(QStringLiteral("200"));
    m_window->ui.sideField->setText(QStringLiteral("6 0"));
    QTest::keyClick(m_window->ui.comparisonField, Qt::Key_Up);
    QCOMPARE(m_errors, QStringList{QStringLiteral("'6 0' は整数ではありません.")});
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("51"));
    COMPARE_IMAGE(comparisonImage(), expectedStimulus(200, 0, 0, -1));

    // A bad surround leaves the image as it was; a step past 255 is still held.
    m_window->ui.sideField->setText(QStringLiteral("60"));
    m_window->ui.comparisonSurroundField->setText(QStringLiteral(""));
    typeIntoComparison(QStringLiteral("300"));
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("255"));
    QCOMPARE(m_errors.size(), 4); // "3", "30" and the held 255: one box each
    QCOMPARE(m_errors.last(), QStringLiteral("'' は整数ではありません."));
    COMPARE_IMAGE(comparisonImage(), expectedStimulus(200, 0, 0, -1));
    QCOMPARE(m_captions.last(), ErrorBox::applicationTitle(QStringLiteral("tst_window")));
}

void TestWindow::badTextInAnyField_data()
{
    QTest::addColumn<Field>("unreadable");
    QTest::addColumn<QString>("text");

    const QStringList bad{QString(),
                          QStringLiteral("   "),
                          QStringLiteral("-"),
                          QStringLiteral("1.5"),
                          QStringLiteral("60 "),
                          QStringLiteral("６０"),
                          QStringLiteral("$100000000"),
                          QStringLiteral("2147483648"),
                          QString(10000, u'7')};
    const QList<QPair<Field, const char *>> fields{
        {Field::Side, "side"},
        {Field::TestSurround, "test surround"},
        {Field::AscendingStart, "ascending start"},
        {Field::TestSquare, "test square"},
        {Field::ComparisonSurround, "comparison surround"}};
    for (const auto &[which, name] : fields) {
        for (const QString &text : bad) {
            const QString row = QStringLiteral("%1 '%2'").arg(QLatin1String(name), text.left(12));
            QTest::newRow(qPrintable(row)) << which << text;
        }
    }
    QTest::newRow("descending start in descending order") << Field::DescendingStart << "x";
}

void TestWindow::badTextInAnyField()
{
    QFETCH(Field, unreadable);
    QFETCH(QString, text);
    if (unreadable == Field::DescendingStart)
        m_window->ui.descendingOrder->setChecked(true);
    m_errors.clear();
    field(unreadable)->setText(text);

    startTrial();
    QVERIFY(!m_errors.isEmpty());
    for (const QString &error : std::as_const(m_errors))
        QCOMPARE(error, QStringLiteral("'%1' は整数ではありません.").arg(text));
    QCOMPARE(field(unreadable)->text(), text); // never rewritten

    field(unreadable)->setText(QStringLiteral("60"));
    const qsizetype errorsBefore = m_errors.size();
    startTrial();
    QCOMPARE(m_errors.size(), errorsBefore);
}

void TestWindow::enterStartsATrialOnlyOnTheTrialButton()
{
    QSignalSpy clicks(m_window->ui.nextTrialButton, &QPushButton::clicked);
    QTest::keyClick(m_window->ui.testSquareField, Qt::Key_Return);
    QTest::keyClick(m_window->ui.comparisonField, Qt::Key_Return);
    QCOMPARE(clicks.count(), 0);

    typeIntoComparison(QStringLiteral("120"));
    QTest::keyClick(m_window->ui.nextTrialButton, Qt::Key_Return);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("50"));

    typeIntoComparison(QStringLiteral("120"));
    QTest::keyClick(m_window->ui.nextTrialButton, Qt::Key_Space);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("50"));
}

void TestWindow::orderSwitchHandsTheKeyboardBack_data()
{
    QTest::addColumn<bool>("fromDescending");
    QTest::addColumn<int>("key"); // 0: a mouse click on the other option
    QTest::addColumn<QString>("startValue");

    QTest::newRow("down from ascending") << false << int(Qt::Key_Down) << "245";
    QTest::newRow("right from ascending") << false << int(Qt::Key_Right) << "245";
    QTest::newRow("up from descending") << true << int(Qt::Key_Up) << "50";
    QTest::newRow("left from descending") << true << int(Qt::Key_Left) << "50";
    QTest::newRow("space on the other option") << false << int(Qt::Key_Space) << "245";
    QTest::newRow("mouse") << false << 0 << "245";
}

void TestWindow::orderSwitchHandsTheKeyboardBack()
{
    QFETCH(bool, fromDescending);
    QFETCH(int, key);
    QFETCH(QString, startValue);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QRadioButton *selected =
        fromDescending ? m_window->ui.descendingOrder : m_window->ui.ascendingOrder;
    QRadioButton *other =
        fromDescending ? m_window->ui.ascendingOrder : m_window->ui.descendingOrder;
    if (fromDescending)
        QTest::mouseClick(selected, Qt::LeftButton);
    typeIntoComparison(QStringLiteral("120"));

    // The experimenter reaches the order group with Tab, or points at the other option.
    m_window->ui.comparisonSurroundField->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), selected);
    if (key == 0) {
        QTest::mouseClick(other, Qt::LeftButton);
    } else if (key == Qt::Key_Space) {
        other->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(other, Qt::Key_Space);
    } else {
        QTest::keyClick(selected, Qt::Key(key));
    }

    QVERIFY(other->isChecked());
    QCOMPARE(m_window->ui.comparisonField->text(), startValue);
    QCOMPARE(QApplication::focusWidget(), m_window->ui.comparisonField);
    QCOMPARE(m_window->ui.comparisonField->selectedText(), startValue);
    // The observer's next ↑ steps the comparison; it does not switch the order back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QVERIFY(other->isChecked());
    QCOMPARE(m_window->ui.comparisonField->text(), QString::number(startValue.toInt() + 1));
}

void TestWindow::orderKeysAtTheGroupsEdgeDoNothing()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    typeIntoComparison(QStringLiteral("120"));
    m_window->ui.ascendingOrder->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_window->ui.ascendingOrder, Qt::Key_Up);
    QTest::keyClick(m_window->ui.ascendingOrder, Qt::Key_Left);
    QTest::keyClick(m_window->ui.ascendingOrder, Qt::Key_Space); // already selected
    QVERIFY(m_window->ui.ascendingOrder->isChecked());
    QCOMPARE(QApplication::focusWidget(), m_window->ui.ascendingOrder);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("120"));
}

void TestWindow::tabEntersTheOrderGroupAtTheSelectedOrder_data()
{
    QTest::addColumn<bool>("descending");
    QTest::addColumn<int>("key");
    QTest::newRow("Shift+Tab at the start") << false << int(Qt::Key_Backtab);
    QTest::newRow("Tab at the start") << false << int(Qt::Key_Tab);
    QTest::newRow("Shift+Tab after switching") << true << int(Qt::Key_Backtab);
    QTest::newRow("Tab after switching") << true << int(Qt::Key_Tab);
}

void TestWindow::tabEntersTheOrderGroupAtTheSelectedOrder()
{
    QFETCH(bool, descending);
    QFETCH(int, key);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    if (descending)
        QTest::mouseClick(m_window->ui.descendingOrder, Qt::LeftButton);
    // The group stands between the comparison surround field and the close button.
    QWidget *before = key == Qt::Key_Tab
                          ? static_cast<QWidget *>(m_window->ui.comparisonSurroundField)
                          : m_window->ui.closeButton;
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(),
             descending ? m_window->ui.descendingOrder : m_window->ui.ascendingOrder);
}

void TestWindow::noButtonIsDrawnAsADefaultButton()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // A button's bevel runs along its outermost pixels; a default button's starts a pixel inside.
    for (QPushButton *button :
         {m_window->ui.closeButton, m_window->ui.nextTrialButton, m_window->ui.saveButton}) {
        const QImage drawn = button->grab().toImage();
        const QPalette &colours = button->palette();
        QCOMPARE(drawn.pixel(0, 0), colours.color(QPalette::Light).rgb());
        QCOMPARE(drawn.pixel(drawn.width() - 1, drawn.height() - 1),
                 colours.color(QPalette::Shadow).rgb());
    }
}

void TestWindow::failureStopsAHeldStepButton()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->ui.comparisonSurroundField->setText(QStringLiteral("a"));
    auto *down = m_window->ui.comparisonField->findChild<QAbstractButton *>(QStringLiteral("down"));
    QVERIFY(down);

    // Held for a second: the first repeat fails, and nothing repeats behind its box.
    QTest::mousePress(down, Qt::LeftButton);
    QTest::qWait(1000);
    QCOMPARE(m_errors, QStringList{QStringLiteral("'a' は整数ではありません.")});
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("49"));
    // Moving the still-held pointer over the button does not start it again; releasing it steps
    // nothing.
    QTest::mouseMove(down, QPoint(2, 2));
    QTest::mouseMove(down);
    QTest::qWait(600);
    QTest::mouseRelease(down, Qt::LeftButton);
    QTest::qWait(200);
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("49"));

    // The next click is the user acting again.
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(m_errors.size(), 2);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("48"));
}

void TestWindow::failureStopsAHeldKey()
{
    m_window->ui.comparisonSurroundField->setText(QStringLiteral("a"));
    const auto press = [this](bool autoRepeat) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(m_window->ui.comparisonField, &event);
    };
    press(false);
    QCOMPARE(m_errors.size(), 1);
    for (int i = 0; i < 5; ++i)
        press(true); // the keyboard's repeat of the held key
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("51"));

    press(false); // pressed afresh
    QCOMPARE(m_errors.size(), 2);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("52"));
    // Once the field can be drawn again, a held key repeats as usual.
    m_window->ui.comparisonSurroundField->setText(QStringLiteral("255"));
    press(false);
    for (int i = 0; i < 5; ++i)
        press(true);
    QCOMPARE(m_window->ui.comparisonField->text(), QStringLiteral("58"));
    QCOMPARE(m_errors.size(), 2);
}

void TestWindow::tabOrder()
{
    const QList<QWidget *> order{m_window->ui.closeButton,
                                 m_window->ui.nextTrialButton,
                                 m_window->ui.sideField,
                                 m_window->ui.comparisonField,
                                 m_window->ui.saveButton,
                                 m_window->ui.savePathField,
                                 m_window->ui.ascendingStartField,
                                 m_window->ui.descendingStartField,
                                 m_window->ui.testSurroundField,
                                 m_window->ui.testSquareField,
                                 m_window->ui.comparisonSurroundField,
                                 m_window->ui.ascendingOrder,
                                 m_window->ui.closeButton};
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->ui.closeButton->setFocus(Qt::OtherFocusReason);
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order.at(i));
    }
    // A field reached by Tab has its whole text selected.
    m_window->ui.comparisonSurroundField->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), m_window->ui.testSquareField);
    QCOMPARE(m_window->ui.testSquareField->selectedText(), QStringLiteral("140"));
}

void TestWindow::closeButtonAndAltC()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // A mnemonic clicks its button the way a click looks: pressed for a moment, then released.
    QTest::keyClick(m_window->windowHandle(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!m_window->isVisible());

    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::mouseClick(m_window->ui.closeButton, Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_errors.isEmpty());
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
