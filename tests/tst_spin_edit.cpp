// The numeric field on its own: what its value reads and writes, when its change handler runs,
// and how keys, its buttons and the focus treat it.

#include "controls/error_box.h"
#include "controls/spin_edit.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Counts the paints of the widget it watches.
class PaintCount : public QObject
{
public:
    // Counting starts at construction, so paints still pending at that moment are counted when
    // they arrive. Qt drops the filter when this object is destroyed.
    explicit PaintCount(QWidget *watched) : QObject(watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event is counted and then passed on; returning true here would keep the widget from
        // painting.
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestSpinEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsTextAsValue_data();
    void readsTextAsValue();
    void writeReplacesOnlyADifferentText();
    void writeRunsTheHandlerBeforeReturning();
    void handlerFailureOfAWriteReachesTheCaller();
    void arrowKeysStep_data();
    void arrowKeysStep();
    void keyFilter_data();
    void keyFilter();
    void enterIsRefusedAndGoesNoFurther();
    void focusSelectsTheText_data();
    void focusSelectsTheText();
    void buttonsStepOnRelease();
    void heldButtonRepeats();
    void aStepShowsWhatItChangesBeforeItsOwnText();
    void userEditFailureIsReported();

private:
    // Owns the field as its Qt parent, so m_field is valid from init() until the reset in
    // cleanup().
    std::unique_ptr<QWidget> m_window;
    SpinEdit *m_field = nullptr;
    // The texts handed to the error box's presenter; an empty list means that no failure was
    // reported to the user.
    QStringList m_errors;
    // One entry for each run of the handler init() installs, holding the text at that moment, so
    // both the number of runs and their order can be checked.
    QStringList m_textsSeenByHandler;
};

void TestSpinEdit::init()
{
    // Qt Test calls init() before each test and each data row, on the same test object: the field
    // is made anew and the lists have to be cleared by hand.
    m_window = std::make_unique<QWidget>();
    m_field = new SpinEdit(m_window.get());
    m_field->setGeometry(10, 10, 73, 37);
    m_field->setText(QStringLiteral("50"));
    m_textsSeenByHandler.clear();
    m_field->setChangeHandler([this] { m_textsSeenByHandler << m_field->text(); });
    m_errors.clear();
    ErrorBox::setPresenterForTesting(
        [this](const QString &, const QString &text) { m_errors << text; });
}

void TestSpinEdit::cleanup()
{
    // The presenter captures this object and is not tied to the field, so it is taken back here
    // and not left to go with the window.
    ErrorBox::setPresenterForTesting({});
    m_window.reset();
}

void TestSpinEdit::readsTextAsValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    QTest::newRow("number") << "120" << 120;
    // The field does not hold its value to the grey range; whoever sets the change handler does
    // that.
    QTest::newRow("out of grey range") << "300" << 300;
    QTest::newRow("negative") << "-5" << -5;
    QTest::newRow("hexadecimal") << "$FF" << 255;
    QTest::newRow("empty reads 0") << "" << 0;
    QTest::newRow("lone minus reads 0") << "-" << 0;
    QTest::newRow("fraction reads 0") << "1.5" << 0;
    QTest::newRow("letters read 0") << "abc" << 0;
    // A number too large for an int reads as 0, like text that is no number, and is neither cut to
    // the limit nor wrapped round.
    QTest::newRow("beyond 32 bits reads 0") << "99999999999" << 0;
}

void TestSpinEdit::readsTextAsValue()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    // Setting the text directly gets round the key filter, so letters and the dollar sign can be
    // tried here although typed letters are refused.
    m_field->setText(text);
    QCOMPARE(m_field->value(), value);
}

void TestSpinEdit::writeReplacesOnlyADifferentText()
{
    QSignalSpy textChanges(m_field, &QLineEdit::textChanged);

    // The field already shows 50, so this write must cause neither a signal nor a run of the
    // handler.
    m_field->setValue(50);
    QCOMPARE(textChanges.count(), 0);
    QVERIFY(m_textsSeenByHandler.isEmpty());

    m_field->setValue(51);
    QCOMPARE(m_field->text(), QStringLiteral("51"));
    // A single signal shows that the text is replaced in one step, not cleared first and then
    // filled.
    QCOMPARE(textChanges.count(), 1);
    QCOMPARE(m_textsSeenByHandler, QStringList{"51"});

    // No limit of the field's own.
    m_field->setValue(-2147483647 - 1);
    // The smallest int is written as a subtraction because 2147483648 alone does not fit an int,
    // even with a minus before it.
    QCOMPARE(m_field->text(), QStringLiteral("-2147483648"));
}

void TestSpinEdit::writeRunsTheHandlerBeforeReturning()
{
    // A handler that writes again nests inside the write, as the comparison's clamping does.
    QStringList order;
    // Writing 300 enters with 300 and writes 255, which runs the handler a second time to its end
    // before the first run goes on. Both runs therefore leave with 255, and the nesting stops
    // because 255 is not above the limit.
    m_field->setChangeHandler([&] {
        order << QStringLiteral("enter ") + m_field->text();
        if (m_field->value() > 255)
            m_field->setValue(255);
        order << QStringLiteral("leave ") + m_field->text();
    });

    m_field->setValue(300);
    order << QStringLiteral("write returned");

    QCOMPARE(order,
             (QStringList{"enter 300", "enter 255", "leave 255", "leave 255", "write returned"}));
}

void TestSpinEdit::handlerFailureOfAWriteReachesTheCaller()
{
    m_field->setChangeHandler([] { throw Failure(QStringLiteral("broken")); });
    QVERIFY_THROWS_EXCEPTION(Failure, m_field->setValue(7));
    // The new text is in place before the handler runs and is not taken back when it throws. The
    // caller gets the exception, and no error box is involved.
    QCOMPARE(m_field->text(), QStringLiteral("7"));
    QVERIFY(m_errors.isEmpty());
}

void TestSpinEdit::arrowKeysStep_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("end");

    QTest::newRow("up") << "50" << int(Qt::Key_Up) << "51";
    QTest::newRow("down") << "50" << int(Qt::Key_Down) << "49";
    // Empty text and a lone minus both read as 0, so a step from them lands on 1 or -1.
    QTest::newRow("up from empty gives 1") << "" << int(Qt::Key_Up) << "1";
    QTest::newRow("down from a lone minus gives -1") << "-" << int(Qt::Key_Down) << "-1";
    QTest::newRow("up at the 32-bit limit stays")
        << "2147483647" << int(Qt::Key_Up) << "2147483647";
}

void TestSpinEdit::arrowKeysStep()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, end);
    m_field->setText(start);

    QTest::keyClick(m_field, Qt::Key(key));

    QCOMPARE(m_field->text(), end);
    // Setting the start text leaves no entry, even where it differs from 50: the step alone runs
    // the handler, and a step stopped at the limit does not run it at all.
    QCOMPARE(m_textsSeenByHandler, start == end ? QStringList{} : QStringList{end});
}

void TestSpinEdit::keyFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    QTest::newRow("digits") << "123"
                            << "50123";
    // The filter judges one character at a time and not the resulting text, so something that is
    // no number, such as 50+-, can be typed.
    QTest::newRow("signs") << "+-"
                           << "50+-";
    QTest::newRow("decimal point") << "."
                                   << "50.";
    QTest::newRow("letters refused") << "abc"
                                     << "50";
    QTest::newRow("blank refused") << " "
                                   << "50";
    QTest::newRow("letters among digits") << "1a2"
                                          << "5012";
    // A full-width digit counts as a digit in Unicode, so a test such as QChar::isDigit() would
    // let it through.
    QTest::newRow("full-width digit refused") << "５"
                                              << "50";
}

void TestSpinEdit::keyFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    m_field->setFocus();
    // Taking the focus can select the whole text, and the first character typed would then replace
    // it. The caret has to stand after the 50.
    m_field->deselect();
    m_field->end(false);

    for (QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, m_field, Qt::Key_unknown, QString(c), Qt::NoModifier);

    QCOMPARE(m_field->text(), text);
    // The handler ran once for each accepted character and never for a refused one.
    QCOMPARE(m_textsSeenByHandler.size(), text.size() - 2);
}

void TestSpinEdit::enterIsRefusedAndGoesNoFurther()
{
    QSignalSpy returnPressed(m_field, &QLineEdit::returnPressed);
    // The event is built by hand so that its accepted flag can be read afterwards. An ignored key
    // press would travel on to the parent widget.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(m_field, &press);
    QVERIFY(press.isAccepted());
    QCOMPARE(returnPressed.count(), 0);
    QCOMPARE(m_field->text(), QStringLiteral("50"));
    QVERIFY(m_textsSeenByHandler.isEmpty());

    // Editing keys still work.
    m_field->end(false);
    // Backspace carries a control character as its text, which a filter passing digits and signs
    // alone would refuse.
    QTest::keyClick(m_field, Qt::Key_Backspace);
    QCOMPARE(m_field->text(), QStringLiteral("5"));
}

void TestSpinEdit::focusSelectsTheText_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("selected");

    QTest::newRow("tab") << int(Qt::TabFocusReason) << true;
    QTest::newRow("backtab") << int(Qt::BacktabFocusReason) << true;
    QTest::newRow("made the active control") << int(Qt::OtherFocusReason) << true;
    QTest::newRow("first window activation") << int(Qt::ActiveWindowFocusReason) << true;
    QTest::newRow("mouse click") << int(Qt::MouseFocusReason) << false;
}

void TestSpinEdit::focusSelectsTheText()
{
    QFETCH(int, reason);
    QFETCH(bool, selected);
    // With no selection beforehand, any selected text must come from the focus event below.
    m_field->deselect();

    QFocusEvent focusIn(QEvent::FocusIn, Qt::FocusReason(reason));
    QApplication::sendEvent(m_field, &focusIn);

    QCOMPARE(m_field->selectedText(), selected ? QStringLiteral("50") : QString());
}

void TestSpinEdit::buttonsStepOnRelease()
{
    // The buttons are found by object name, so renaming them in the field breaks this test and the
    // next.
    auto *up = m_field->findChild<QAbstractButton *>(QStringLiteral("up"));
    auto *down = m_field->findChild<QAbstractButton *>(QStringLiteral("down"));
    QVERIFY(up && down);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    QTest::mousePress(up, Qt::LeftButton);
    QCOMPARE(m_field->text(), QStringLiteral("50"));
    QTest::mouseRelease(up, Qt::LeftButton);
    QCOMPARE(m_field->text(), QStringLiteral("51"));
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(m_field->text(), QStringLiteral("49"));
    // Clicking a button leaves the keyboard with the field, so typing can go on at once.
    QVERIFY(m_field->hasFocus());
}

void TestSpinEdit::heldButtonRepeats()
{
    auto *up = m_field->findChild<QAbstractButton *>(QStringLiteral("up"));
    QVERIFY(up);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    QElapsedTimer held;
    QTest::mousePress(up, Qt::LeftButton);
    held.start();
    // First repeat 400 ms after the press, then one every 100 ms.
    QTRY_COMPARE_WITH_TIMEOUT(m_field->text(), QStringLiteral("51"), 5000);
    // The clock starts just after the press, so it can run slightly behind the field's own timer;
    // the 20 ms of slack allow for that. The third step is due at 400 + 100 + 100 = 600 ms,
    // checked against 580.
    QVERIFY2(held.elapsed() >= 380, qPrintable(QString::number(held.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(m_field->text(), QStringLiteral("53"), 5000);
    QVERIFY2(held.elapsed() >= 580, qPrintable(QString::number(held.elapsed())));
    QTest::mouseRelease(up, Qt::LeftButton);
    // Read after the release, so a step made by the release itself would be allowed. The wait then
    // spans three repeat intervals in which nothing may change.
    const int released = m_field->value();
    QTest::qWait(300);
    QCOMPARE(m_field->value(), released);
}

void TestSpinEdit::aStepShowsWhatItChangesBeforeItsOwnText()
{
    auto *controlled = new QWidget(m_window.get());
    controlled->setGeometry(100, 10, 40, 40);
    // update() merely asks for a paint, which normally waits for the event loop, so a paint
    // counted right after the key click was forced by the step.
    m_field->setChangeHandler([controlled] { controlled->update(); });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_field->setFocus();
    // Showing the window and moving the focus leave paints behind; they are worked off before the
    // counters exist.
    QCoreApplication::processEvents();
    const PaintCount controlledPaints(controlled), fieldPaints(m_field);

    QTest::keyClick(m_field, Qt::Key_Up);

    // What the handler changed is painted before the step returns; the field's text after it.
    QCOMPARE(controlledPaints.paints, 1);
    QCOMPARE(fieldPaints.paints, 0);
    QTRY_VERIFY(fieldPaints.paints > 0);
    QCOMPARE(m_field->text(), QStringLiteral("51"));
}

void TestSpinEdit::userEditFailureIsReported()
{
    m_field->setChangeHandler([] { throw Failure(QStringLiteral("'x' は整数ではありません")); });
    m_field->setFocus();
    m_field->end(false);

    QTest::keyClick(m_field, Qt::Key_7);
    QTest::keyClick(m_field, Qt::Key_Up);

    // A failure in the handler after a user's edit is reported once per edit, with a full stop
    // added to its message. Both edits stand all the same: 7 makes 507 and the step makes 508.
    QCOMPARE(m_errors, (QStringList{"'x' は整数ではありません.", "'x' は整数ではありません."}));
    QCOMPARE(m_field->text(), QStringLiteral("508"));
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestSpinEdit)
#include "tst_spin_edit.moc"
