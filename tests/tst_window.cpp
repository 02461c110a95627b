// The experiment window driven as the experimenter and the observer drive it: trials, the
// presentation order, the observer's keys and typing, and what every unreadable field leaves.

#include "error_box.h"
#include "expected_stimulus.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <memory>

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
    void startTrial() { QTest::mouseClick(m_form->ui.Button1, Qt::LeftButton); }
    void typeIntoComparison(const QString &text)
    {
        m_form->ui.SpinEdit1->selectAll();
        QTest::keyClicks(m_form->ui.SpinEdit1, text);
    }
    [[nodiscard]] const QImage &testImage() const { return m_form->ui.Image1->raster(); }
    [[nodiscard]] const QImage &comparisonImage() const { return m_form->ui.Image2->raster(); }

    std::unique_ptr<TForm1> m_form;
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
    m_form = std::make_unique<TForm1>();
}

void TestWindow::cleanup()
{
    m_form.reset();
    ErrorBox::setPresenterForTesting({});
}

void TestWindow::firstTrialDrawsBothStimuli()
{
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("50"));
    COMPARE_IMAGE(testImage(), defaultSquare(50, 140));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, 50));
    QCOMPARE(m_form->focusWidget(), m_form->ui.SpinEdit1);
}

void TestWindow::firstTrialShowsWithTheFieldSelected()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QVERIFY(m_form->ui.SpinEdit1->hasFocus());
    QCOMPARE(m_form->ui.SpinEdit1->selectedText(), QStringLiteral("50"));

    // The screen shows the stimuli exactly as drawn, so nothing is said about it.
    QCoreApplication::processEvents();
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<QMessageBox *>(window) || !window->isVisible());

    // Typing replaces the selected value at once.
    QTest::keyClicks(m_form->ui.SpinEdit1, QStringLiteral("7"));
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("7"));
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
    m_form->ui.Edit1->setText(side);
    startTrial();
    QVERIFY(m_errors.isEmpty());
    COMPARE_IMAGE(testImage(), expectedStimulus(50, corner, length, 140));
    COMPARE_IMAGE(comparisonImage(), expectedStimulus(255, corner, length, 50));
}

void TestWindow::nextTrialRestartsFromTheStartValue()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    typeIntoComparison(QStringLiteral("120"));
    m_form->ui.Edit5->setText(QStringLiteral("90"));
    COMPARE_IMAGE(testImage(), defaultSquare(50, 140)); // edits show only at the next trial

    startTrial();
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("50"));
    COMPARE_IMAGE(testImage(), defaultSquare(50, 90));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, 50));
    QCOMPARE(m_form->focusWidget(), m_form->ui.SpinEdit1);
    QCOMPARE(m_form->ui.SpinEdit1->selectedText(), QStringLiteral("50"));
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
    m_form->ui.Edit4->setText(start);
    startTrial();
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_form->ui.SpinEdit1->text(), field);
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, field.toInt()));
}

void TestWindow::orderSwitchStartsATrial()
{
    typeIntoComparison(QStringLiteral("120"));
    m_form->ui.RadioGroup1Item1->click();
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("245"));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, 245));

    m_form->ui.Edit5->setText(QStringLiteral("100"));
    m_form->ui.RadioGroup1Item0->click();
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("50"));
    COMPARE_IMAGE(testImage(), defaultSquare(50, 100));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, 50));
    QCOMPARE(m_form->focusWidget(), m_form->ui.SpinEdit1);
}

void TestWindow::choosingTheSelectedOrderStartsNothing()
{
    typeIntoComparison(QStringLiteral("120"));
    m_form->ui.Edit5->setText(QStringLiteral("100"));
    m_form->ui.RadioGroup1Item0->click();
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("120"));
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
    m_form->ui.Edit4->setText(start);
    startTrial();

    for (int i = 0; i < presses; ++i)
        QTest::keyClick(m_form->focusWidget(), Qt::Key(key));

    QCOMPARE(m_form->focusWidget(), m_form->ui.SpinEdit1);
    QCOMPARE(m_form->ui.SpinEdit1->text(), QString::number(end));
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
    m_form->ui.SpinEdit1->selectAll();

    for (qsizetype i = 0; i < typed.size(); ++i) {
        QTest::keyClick(m_form->ui.SpinEdit1, typed.at(i).toLatin1());
        QCOMPARE(m_form->ui.SpinEdit1->text(), texts.at(i));
        COMPARE_IMAGE(comparisonImage(), defaultSquare(255, greys.at(i)));
    }
    QVERIFY(m_errors.isEmpty());
}

void TestWindow::refusedKeyRedrawsNothing()
{
    // A different surround would show if anything were redrawn.
    m_form->ui.Edit6->setText(QStringLiteral("100"));
    QTest::keyClick(m_form->ui.SpinEdit1, Qt::Key_A);
    QTest::keyClick(m_form->ui.SpinEdit1, Qt::Key_Return);
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("50"));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, 50));

    // Deleting the whole text draws black and leaves the field empty; ↑ then gives 1.
    m_form->ui.SpinEdit1->selectAll();
    QTest::keyClick(m_form->ui.SpinEdit1, Qt::Key_Delete);
    QCOMPARE(m_form->ui.SpinEdit1->text(), QString());
    COMPARE_IMAGE(comparisonImage(), defaultSquare(100, 0));
    QTest::keyClick(m_form->ui.SpinEdit1, Qt::Key_Up);
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("1"));
}

void TestWindow::liveFieldsShowAtTheNextStep()
{
    m_form->ui.Edit6->setText(QStringLiteral("128"));
    m_form->ui.Edit1->setText(QStringLiteral("100"));
    m_form->ui.Edit2->setText(QStringLiteral("10"));
    COMPARE_IMAGE(comparisonImage(), defaultSquare(255, 50)); // editing alone changes nothing

    QTest::keyClick(m_form->ui.SpinEdit1, Qt::Key_Up);
    COMPARE_IMAGE(comparisonImage(), expectedStimulus(128, 150, 100, 51));
    COMPARE_IMAGE(testImage(), defaultSquare(50, 140)); // the test waits for the next trial
}

void TestWindow::unreadableFieldDuringATrial_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("comparisonBefore");
    QTest::addColumn<QString>("comparisonAfter");
    // Test stimulus after the trial: 0 unchanged, 1 new surround only, 2 new stimulus.
    QTest::addColumn<int>("testDrawn");
    // Comparison after: 0 unchanged, 1 new surround only, 2 new stimulus.
    QTest::addColumn<int>("comparisonDrawn");
    QTest::addColumn<bool>("focusInField");

    // The comparison was moved to 120, so the trial's start value rewrites it and redraws the
    // comparison at once, before the test stimulus; that redraw's failure ends the trial.
    QTest::newRow("ascending start value") << "Edit4"
                                           << "120"
                                           << "120" << 0 << 0 << false;
    QTest::newRow("comparison surround") << "Edit6"
                                         << "120"
                                         << "50" << 0 << 0 << false;
    QTest::newRow("side") << "Edit1"
                          << "120"
                          << "50" << 0 << 1 << false;
    QTest::newRow("test surround") << "Edit2"
                                   << "120"
                                   << "50" << 0 << 2 << true;
    QTest::newRow("test square") << "Edit5"
                                 << "120"
                                 << "50" << 1 << 2 << true;
    // Already at the start value: nothing is redrawn until the trial's last step.
    QTest::newRow("comparison surround, value unchanged") << "Edit6"
                                                          << "50"
                                                          << "50" << 2 << 0 << false;
    QTest::newRow("side, value unchanged") << "Edit1"
                                           << "50"
                                           << "50" << 1 << 0 << false;
}

void TestWindow::unreadableFieldDuringATrial()
{
    QFETCH(QString, field);
    QFETCH(QString, comparisonBefore);
    QFETCH(QString, comparisonAfter);
    QFETCH(int, testDrawn);
    QFETCH(int, comparisonDrawn);
    QFETCH(bool, focusInField);

    m_form->ui.Edit2->setText(QStringLiteral("80"));
    m_form->ui.Edit5->setText(QStringLiteral("90"));
    m_form->ui.Edit6->setText(QStringLiteral("200"));
    if (comparisonBefore != QStringLiteral("50"))
        typeIntoComparison(comparisonBefore);
    const QImage testBefore = testImage();
    const QImage comparisonBeforeImage = comparisonImage();
    m_form->findChild<QLineEdit *>(field)->setText(QStringLiteral("abc"));
    m_form->ui.Button1->setFocus();

    startTrial();

    QCOMPARE(m_errors, QStringList{QStringLiteral("'abc' は整数ではありません.")});
    QCOMPARE(m_form->ui.SpinEdit1->text(), comparisonAfter);
    const QImage testExpected[] = {testBefore, expectedStimulus(80, 0, 0, -1),
                                   defaultSquare(80, 90)};
    COMPARE_IMAGE(testImage(), testExpected[testDrawn]);
    const QImage comparisonExpected[] = {comparisonBeforeImage, expectedStimulus(200, 0, 0, -1),
                                         defaultSquare(200, 50)};
    COMPARE_IMAGE(comparisonImage(), comparisonExpected[comparisonDrawn]);
    QCOMPARE(m_form->focusWidget(),
             focusInField ? static_cast<QWidget *>(m_form->ui.SpinEdit1) : m_form->ui.Button1);

    // The window works on once the field is mended.
    m_form->findChild<QLineEdit *>(field)->setText(QStringLiteral("60"));
    startTrial();
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_form->focusWidget(), m_form->ui.SpinEdit1);
}

void TestWindow::unreadableFieldDuringAStep()
{
    // A bad side leaves the new surround without a square and the field holding its value.
    m_form->ui.Edit6->setText(QStringLiteral("200"));
    m_form->ui.Edit1->setText(QStringLiteral("6 0"));
    QTest::keyClick(m_form->ui.SpinEdit1, Qt::Key_Up);
    QCOMPARE(m_errors, QStringList{QStringLiteral("'6 0' は整数ではありません.")});
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("51"));
    COMPARE_IMAGE(comparisonImage(), expectedStimulus(200, 0, 0, -1));

    // A bad surround leaves the image as it was; a step past 255 is still held.
    m_form->ui.Edit1->setText(QStringLiteral("60"));
    m_form->ui.Edit6->setText(QStringLiteral(""));
    typeIntoComparison(QStringLiteral("300"));
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("255"));
    QCOMPARE(m_errors.size(), 4); // "3", "30" and the held 255: one box each
    QCOMPARE(m_errors.last(), QStringLiteral("'' は整数ではありません."));
    COMPARE_IMAGE(comparisonImage(), expectedStimulus(200, 0, 0, -1));
    QCOMPARE(m_captions.last(), ErrorBox::applicationTitle(QStringLiteral("tst_window")));
}

void TestWindow::badTextInAnyField_data()
{
    QTest::addColumn<QString>("field");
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
    for (const char *field : {"Edit1", "Edit2", "Edit4", "Edit5", "Edit6"}) {
        for (const QString &text : bad) {
            const QString name = QStringLiteral("%1 '%2'").arg(field, text.left(12));
            QTest::newRow(qPrintable(name)) << QString::fromLatin1(field) << text;
        }
    }
    QTest::newRow("Edit13 in descending order") << "Edit13"
                                                << "x";
}

void TestWindow::badTextInAnyField()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    if (field == QStringLiteral("Edit13"))
        m_form->ui.RadioGroup1Item1->setChecked(true);
    m_errors.clear();
    m_form->findChild<QLineEdit *>(field)->setText(text);

    startTrial();
    QVERIFY(!m_errors.isEmpty());
    for (const QString &error : std::as_const(m_errors))
        QCOMPARE(error, QStringLiteral("'%1' は整数ではありません.").arg(text));
    QCOMPARE(m_form->findChild<QLineEdit *>(field)->text(), text); // never rewritten

    m_form->findChild<QLineEdit *>(field)->setText(QStringLiteral("60"));
    const qsizetype errorsBefore = m_errors.size();
    startTrial();
    QCOMPARE(m_errors.size(), errorsBefore);
}

void TestWindow::enterStartsATrialOnlyOnTheTrialButton()
{
    QSignalSpy clicks(m_form->ui.Button1, &QPushButton::clicked);
    QTest::keyClick(m_form->ui.Edit5, Qt::Key_Return);
    QTest::keyClick(m_form->ui.SpinEdit1, Qt::Key_Return);
    QCOMPARE(clicks.count(), 0);

    typeIntoComparison(QStringLiteral("120"));
    QTest::keyClick(m_form->ui.Button1, Qt::Key_Return);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("50"));

    typeIntoComparison(QStringLiteral("120"));
    QTest::keyClick(m_form->ui.Button1, Qt::Key_Space);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("50"));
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
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QRadioButton *selected =
        fromDescending ? m_form->ui.RadioGroup1Item1 : m_form->ui.RadioGroup1Item0;
    QRadioButton *other =
        fromDescending ? m_form->ui.RadioGroup1Item0 : m_form->ui.RadioGroup1Item1;
    if (fromDescending)
        QTest::mouseClick(selected, Qt::LeftButton);
    typeIntoComparison(QStringLiteral("120"));

    // The experimenter reaches the order group with Tab, or points at the other option.
    m_form->ui.Edit6->setFocus(Qt::OtherFocusReason);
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
    QCOMPARE(m_form->ui.SpinEdit1->text(), startValue);
    QCOMPARE(QApplication::focusWidget(), m_form->ui.SpinEdit1);
    QCOMPARE(m_form->ui.SpinEdit1->selectedText(), startValue);
    // The observer's next ↑ steps the comparison; it does not switch the order back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QVERIFY(other->isChecked());
    QCOMPARE(m_form->ui.SpinEdit1->text(), QString::number(startValue.toInt() + 1));
}

void TestWindow::orderKeysAtTheGroupsEdgeDoNothing()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    typeIntoComparison(QStringLiteral("120"));
    m_form->ui.RadioGroup1Item0->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_form->ui.RadioGroup1Item0, Qt::Key_Up);
    QTest::keyClick(m_form->ui.RadioGroup1Item0, Qt::Key_Left);
    QTest::keyClick(m_form->ui.RadioGroup1Item0, Qt::Key_Space); // already selected
    QVERIFY(m_form->ui.RadioGroup1Item0->isChecked());
    QCOMPARE(QApplication::focusWidget(), m_form->ui.RadioGroup1Item0);
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("120"));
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
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    if (descending)
        QTest::mouseClick(m_form->ui.RadioGroup1Item1, Qt::LeftButton);
    // The group stands between the comparison surround field and the close button.
    QWidget *before =
        key == Qt::Key_Tab ? static_cast<QWidget *>(m_form->ui.Edit6) : m_form->ui.BitBtn1;
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(),
             descending ? m_form->ui.RadioGroup1Item1 : m_form->ui.RadioGroup1Item0);
}

void TestWindow::noButtonIsDrawnAsADefaultButton()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // A button's bevel runs along its outermost pixels; a default button's starts a pixel inside.
    for (QPushButton *button : {m_form->ui.BitBtn1, m_form->ui.Button1, m_form->ui.Button3}) {
        const QImage drawn = button->grab().toImage();
        const QPalette &colours = button->palette();
        QCOMPARE(drawn.pixel(0, 0), colours.color(QPalette::Light).rgb());
        QCOMPARE(drawn.pixel(drawn.width() - 1, drawn.height() - 1),
                 colours.color(QPalette::Shadow).rgb());
    }
}

void TestWindow::failureStopsAHeldStepButton()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->ui.Edit6->setText(QStringLiteral("a"));
    auto *down = m_form->ui.SpinEdit1->findChild<QAbstractButton *>(QStringLiteral("down"));
    QVERIFY(down);

    // Held for a second: the first repeat fails, and nothing repeats behind its box.
    QTest::mousePress(down, Qt::LeftButton);
    QTest::qWait(1000);
    QCOMPARE(m_errors, QStringList{QStringLiteral("'a' は整数ではありません.")});
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("49"));
    // Moving the still-held pointer over the button does not start it again; releasing it steps
    // nothing.
    QTest::mouseMove(down, QPoint(2, 2));
    QTest::mouseMove(down);
    QTest::qWait(600);
    QTest::mouseRelease(down, Qt::LeftButton);
    QTest::qWait(200);
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("49"));

    // The next click is the user acting again.
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(m_errors.size(), 2);
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("48"));
}

void TestWindow::failureStopsAHeldKey()
{
    m_form->ui.Edit6->setText(QStringLiteral("a"));
    const auto press = [this](bool autoRepeat) {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(m_form->ui.SpinEdit1, &event);
    };
    press(false);
    QCOMPARE(m_errors.size(), 1);
    for (int i = 0; i < 5; ++i)
        press(true); // the keyboard's repeat of the held key
    QCOMPARE(m_errors.size(), 1);
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("51"));

    press(false); // pressed afresh
    QCOMPARE(m_errors.size(), 2);
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("52"));
    // Once the field can be drawn again, a held key repeats as usual.
    m_form->ui.Edit6->setText(QStringLiteral("255"));
    press(false);
    for (int i = 0; i < 5; ++i)
        press(true);
    QCOMPARE(m_form->ui.SpinEdit1->text(), QStringLiteral("58"));
    QCOMPARE(m_errors.size(), 2);
}

void TestWindow::tabOrder()
{
    const QList<QWidget *> order{
        m_form->ui.BitBtn1, m_form->ui.Button1, m_form->ui.Edit1, m_form->ui.SpinEdit1,
        m_form->ui.Button3, m_form->ui.Edit3,   m_form->ui.Edit4, m_form->ui.Edit13,
        m_form->ui.Edit2,   m_form->ui.Edit5,   m_form->ui.Edit6, m_form->ui.RadioGroup1Item0,
        m_form->ui.BitBtn1};
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->ui.BitBtn1->setFocus(Qt::OtherFocusReason);
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), order.at(i));
    }
    // A field reached by Tab has its whole text selected.
    m_form->ui.Edit6->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), m_form->ui.Edit5);
    QCOMPARE(m_form->ui.Edit5->selectedText(), QStringLiteral("140"));
}

void TestWindow::closeButtonAndAltC()
{
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // A mnemonic clicks its button the way a click looks: pressed for a moment, then released.
    QTest::keyClick(m_form->windowHandle(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!m_form->isVisible());

    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTest::mouseClick(m_form->ui.BitBtn1, Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QVERIFY(m_errors.isEmpty());
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
