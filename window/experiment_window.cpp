#include "window/experiment_window.h"

#include "controls/error_box.h"
#include "controls/frame_watch.h"
#include "controls/message_box.h"
#include "design/series.h"
#include "experiment/observer_texts.h"
#include "experiment/parameters.h"
#include "experiment/stimulus.h"
#include "luminance/luminance_table.h"
#include "observer_view/observer_view.h"
#include "platform/translation.h"
#include "recording/recorder.h"
#include "stimulus_file/bmp_file.h"
#include "stimulus_file/default_path.h"
#include "window/close_glyph.h"
#include "window/screen_check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QPalette>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace {

// A button too narrow for its caption widens about its centre until the caption fits within its
// frame, a pixel clear of it on either side.
void widenToItsCaption(QPushButton *button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const int frame =
        button->width() -
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) + frame + 2;
    if (needed > button->width())
        button->setGeometry(button->x() - (needed - button->width()) / 2, button->y(), needed,
                            button->height());
}

} // namespace

ExperimentWindow::ExperimentWindow(Recorder *recorder, Series *series, QWidget *parent)
    : QWidget(parent), m_recorder(recorder), m_series(series)
{
    // The typeface first: each field lays its text out as it is made, first in the default
    // typeface and then again in this one if it came later (about a millisecond at start).
    applyWindowFont();
    ui.setupUi(this);
    applyFontsAndColours();
    // Labels size themselves to their text in their font, growing from their top-left corner.
    // In a translation, whose words may be longer, a label that names the field to its right
    // keeps its right edge where the window's definition puts it, and grows away from the field.
    const bool translation = interfaceLanguage() != QStringLiteral("ja");
    for (QLabel *label : findChildren<QLabel *>()) {
        const int right = label->geometry().right();
        label->resize(label->sizeHint());
        if (translation && namesTheFieldToItsRight(label))
            label->move(right - label->width() + 1, label->y());
    }
    // The save button's square shows what fits of its Japanese caption, as it always has; a
    // translation's caption, a word, is shown whole.
    if (translation)
        widenToItsCaption(ui.saveButton);
    ui.closeButton->setIcon(closeGlyph());
    ui.savePathField->setText(defaultStimulusPath());
    ui.savePathField->home(false); // show a path from its beginning, like every other field
    move(4, 12);

    connect(ui.closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ui.nextTrialButton, &QPushButton::clicked, this, &ExperimentWindow::nextTrial);
    connect(ui.saveButton, &QPushButton::clicked, this,
            [this] { reportFailures([this] { saveTestStimulus(); }); });
    // An option is toggled on only when the selection moves to it from the other one.
    for (QRadioButton *order : {ui.ascendingOrder, ui.descendingOrder}) {
        connect(order, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                restartAfterOrderChange();
        });
    }
    makeSelectedOrderTheTabStop();
    for (QRadioButton *order : {ui.ascendingOrder, ui.descendingOrder})
        order->installEventFilter(this);
    ui.comparisonField->setChangeHandler([this] { comparisonChanged(); });
    m_screenCheck =
        new ScreenCheck(this, {ui.testImage, ui.comparisonImage}, ui.comparisonImage, this);
    connect(ui.comparisonField, &SpinEdit::editedByUser, m_screenCheck,
            &ScreenCheck::observerActed);
    connect(m_screenCheck, &ScreenCheck::checked, this, [this](ReadBack::Verdict verdict) {
        if (verdict == ReadBack::Verdict::Transformed)
            tellTheExperimenter(translated(
                "ExperimentWindow", "画面に表示された刺激の明るさが、描いた明るさと一致しません。"
                                    "画面が各色 8 ビットで表示していないか、色の補正や拡大が"
                                    "掛かっています。このままでは刺激を正確に提示できません。"));
    });
    // The status's place, and the window's width as laid out, which a longer status may not pass.
    m_statusCorner = ui.recordingStatus->pos();
    m_laidOutWidth = width();
    if (m_recorder)
        connectRecorder();

    // The first trial, so that both stimuli are drawn before the window is first shown.
    m_title = windowTitle();
    reportFailures([this] {
        // A session resumed part-way shows what it would have shown had it never stopped: the
        // fields as the last trial left them, and then, unless that trial was restarted by a
        // switch of the order, its design row.
        const std::optional<FieldTexts> resumed =
            m_recorder ? m_recorder->resumedFields() : std::nullopt;
        if (resumed)
            setFieldTexts(*resumed);
        if (m_series) {
            if (resumed) {
                if (m_recorder->lastTrialEnd() == TrialEnd::OrderChange)
                    showProgress();
                else
                    fillFieldsFromDesign();
            } else {
                // Files that kept no fields: what the design rows before it set.
                for (qsizetype earlier = 0; earlier < m_series->position(); ++earlier)
                    fillFields(m_series->design().rows.at(m_series->trials().at(earlier).row));
                fillFieldsFromDesign();
            }
        }
        startTrial();
    });
}

void ExperimentWindow::connectRecorder()
{
    connect(ui.comparisonField, &SpinEdit::editedByUser, m_recorder, &Recorder::observerChanged);
    connect(m_screenCheck, &ScreenCheck::trialShown, m_recorder, [this] {
        if (!m_observerView) // with one, a trial begins when the observer's screen shows it
            m_recorder->trialShown();
        m_recorder->windowShown();
    });
    connect(m_screenCheck, &ScreenCheck::checked, m_recorder, [this](ReadBack::Verdict verdict) {
        if (!m_observerView) // with one, the observer's screen is the one that matters
            m_recorder->screenChecked(verdict);
    });
    connect(m_recorder, &Recorder::statusChanged, this, &ExperimentWindow::showRecordingStatus);
    // While the window is there, the experimenter reads what went wrong in a box over it.
    connect(m_recorder, &Recorder::problem, this, &ErrorBox::show);
    connect(m_recorder, &Recorder::rowsLostAtEnd, this, &ErrorBox::show);
    m_recorder->setFieldReader([this] { return fieldTexts(); });
    showRecordingStatus();
}

void ExperimentWindow::nextTrial()
{
    reportFailures([this] { endTrialAndGoOn(TrialEnd::NextTrial); });
}

void ExperimentWindow::endTrialAndGoOn(TrialEnd end)
{
    // The running trial's row is on the disk before the next trial is drawn. The observer's
    // confirmation takes the stimuli away first: its row, fixed at the press, is written once the
    // observer's screen no longer shows them (stimuliGone()).
    const bool confirmed = end == TrialEnd::Confirmed;
    if (confirmed) {
        m_observerView->showBackground();
        m_stimuliGone->expect();
    }
    if (m_recorder) {
        if (confirmed)
            m_recorder->closeTrial(end);
        else
            m_recorder->endTrial(end);
    }
    if (m_series) {
        m_series->moveOn();
        if (m_series->isComplete()) {
            completeSeries();
            return;
        }
    }
    // The observer who confirmed a match sees the background alone for a while, so that the
    // next stimuli are not judged against the afterimage of the last.
    if (confirmed) {
        m_pace = Pace::Interval;
        return;
    }
    if (m_series)
        fillFieldsFromDesign();
    startTrial();
}

void ExperimentWindow::stimuliGone()
{
    // The interval counts from the moment its background is on the screen, so that it is never
    // shorter than asked, however long the paint or the disk took.
    if (m_pace == Pace::Interval && !m_intervalTimer->isActive())
        m_intervalTimer->start(*m_pacedInterval);
    if (m_recorder)
        m_recorder->writeClosedTrials();
}

void ExperimentWindow::endInterval()
{
    m_intervalTimer->stop();
    if (m_series)
        fillFieldsFromDesign();
    startTrial();
}

void ExperimentWindow::restartAfterOrderChange()
{
    // The same trial of a design again, from the other order's start value: the fields stay as
    // the experimenter left them. Between an observer's trials, it is the next trial that starts.
    reportFailures([this] {
        if (m_intervalTimer && m_intervalTimer->isActive()) {
            endInterval();
            return;
        }
        if (m_recorder)
            m_recorder->endTrial(TrialEnd::OrderChange);
        startTrial();
    });
}

void ExperimentWindow::observerPressedEnter()
{
    if (m_pace == Pace::Instruction)
        showTrialToObserver();
    else if (m_pace == Pace::Trial)
        reportFailures([this] { endTrialAndGoOn(TrialEnd::Confirmed); });
}

void ExperimentWindow::showTrialToObserver()
{
    m_pace = Pace::Trial;
    m_observerView->showStimuli();
    // The keyboard is the observer's whenever stimuli appear: the experimenter may have clicked
    // into this window meanwhile.
    m_observerView->activateWindow();
    m_observerView->setFocus();
    // Its onset is when its stimuli have reached the observer's screen.
    m_observerCheck->afterTrial();
}

void ExperimentWindow::fillFieldsFromDesign()
{
    fillFields(m_series->currentRow());
    showProgress();
}

void ExperimentWindow::showProgress()
{
    setWindowTitle(translated("ExperimentWindow", "%1 試行 %2 / %3")
                       .arg(m_title)
                       .arg(m_series->position() + 1)
                       .arg(m_series->trials().size()));
}

void ExperimentWindow::fillFields(const DesignRow &row)
{
    const auto fill = [](QLineEdit *field, std::optional<std::int32_t> value) {
        if (value)
            field->setText(QString::number(*value));
    };
    fill(ui.testSurroundField, row.testSurround);
    fill(ui.testSquareField, row.testSquare);
    fill(ui.comparisonSurroundField, row.comparisonSurround);
    fill(ui.sideField, row.side);
    fill(ui.ascendingStartField, row.ascendingStart);
    fill(ui.descendingStartField, row.descendingStart);
    if (row.order)
        selectOrder(*row.order);
    if (row.comparisonPosition)
        m_comparisonPosition = *row.comparisonPosition;
}

FieldTexts ExperimentWindow::fieldTexts() const
{
    return {ui.sideField->text(),
            ui.testSurroundField->text(),
            ui.testSquareField->text(),
            ui.comparisonSurroundField->text(),
            ui.ascendingStartField->text(),
            ui.descendingStartField->text(),
            selectedOrder(),
            m_comparisonPosition};
}

void ExperimentWindow::setFieldTexts(const FieldTexts &fields)
{
    ui.sideField->setText(fields.side);
    ui.testSurroundField->setText(fields.testSurround);
    ui.testSquareField->setText(fields.testSquare);
    ui.comparisonSurroundField->setText(fields.comparisonSurround);
    ui.ascendingStartField->setText(fields.ascendingStart);
    ui.descendingStartField->setText(fields.descendingStart);
    if (fields.order)
        selectOrder(*fields.order);
    m_comparisonPosition = fields.comparisonPosition;
}

void ExperimentWindow::completeSeries()
{
    // The stimuli stay as they are, and nothing more is recorded.
    ui.nextTrialButton->setEnabled(false);
    ui.orderGroup->setEnabled(false);
    ui.comparisonField->setFocus();
    setWindowTitle(translated("ExperimentWindow", "%1 全 %n 試行 終了", nullptr,
                              int(m_series->trials().size()))
                       .arg(m_title));
    if (m_pacedInterval && m_observerView) {
        m_pace = Pace::Done;
        m_observerView->showText(observerClosingText());
    }
    ErrorBox::inform(translated("ExperimentWindow",
                                "系列の %n 試行がすべて終わりました。記録はここまでです", nullptr,
                                int(m_series->trials().size())));
}

void ExperimentWindow::selectOrder(PresentationOrder order)
{
    // Set by the design, not switched by the experimenter: no trial starts of it.
    const QSignalBlocker ascending(ui.ascendingOrder), descending(ui.descendingOrder);
    (order == PresentationOrder::Ascending ? ui.ascendingOrder : ui.descendingOrder)
        ->setChecked(true);
    makeSelectedOrderTheTabStop();
}

void ExperimentWindow::makeSelectedOrderTheTabStop()
{
    // Tab and Shift+Tab both enter the group at the order in use. Qt settles this only when the
    // selection moves by the user's hand.
    for (QRadioButton *order : {ui.ascendingOrder, ui.descendingOrder}) {
        const int policy = order->isChecked() ? order->focusPolicy() | Qt::TabFocus
                                              : order->focusPolicy() & ~Qt::TabFocus;
        order->setFocusPolicy(Qt::FocusPolicy(policy));
    }
}

void ExperimentWindow::startTrial()
{
    if (m_observerView)
        m_observerView->setComparisonPosition(m_comparisonPosition);
    // Writing the start value redraws the comparison at once when the field's text changes.
    const std::optional<PresentationOrder> order = selectedOrder();
    if (order) {
        QLineEdit *start = *order == PresentationOrder::Ascending ? ui.ascendingStartField
                                                                  : ui.descendingStartField;
        // A design's trial may move the start value a little, so that the observer cannot count
        // presses from it.
        const std::int64_t jitter = m_series ? m_series->current().jitter : 0;
        ui.comparisonField->setValue(std::int32_t(std::clamp<std::int64_t>(
            readNumber(*start) + jitter, std::numeric_limits<std::int32_t>::min(),
            std::numeric_limits<std::int32_t>::max())));
    }

    Canvas &canvas = ui.testImage->canvas();
    const std::int32_t surround = readNumber(*ui.testSurroundField);
    drawSurround(canvas, greyColour(surround));
    const std::int32_t side = readNumber(*ui.sideField);
    const std::int32_t square = readNumber(*ui.testSquareField);
    drawSquare(canvas, side, greyColour(square));

    drawComparison();
    if (m_observerCheck)
        m_observerCheck->afterTrial();
    // Both stimuli are drawn: from here on it is a trial.
    std::optional<DesignTrial> design;
    if (m_series) {
        m_series->markRun();
        design = DesignTrial{m_series->currentRow().line, m_series->current().repetition,
                             m_series->currentRow().condition};
    }
    if (m_recorder)
        m_recorder->trialStarted({order, drawnGreyLevel(ui.comparisonField->value()),
                                  drawnGreyLevel(surround), drawnGreyLevel(square), side, design,
                                  m_comparisonPosition});
    m_screenCheck->afterTrial();
    if (m_pacedInterval && m_observerView && m_pace != Pace::Instruction) {
        m_intervalTimer->stop();
        showTrialToObserver();
    }
}

void ExperimentWindow::drawComparison()
{
    Canvas &canvas = ui.comparisonImage->canvas();
    const std::int32_t surround = readNumber(*ui.comparisonSurroundField);
    drawSurround(canvas, greyColour(surround));
    const std::int32_t side = readNumber(*ui.sideField);
    const std::int32_t value = ui.comparisonField->value();
    drawSquare(canvas, side, greyColour(value));
    if (m_recorder)
        m_recorder->comparisonDrawn(drawnGreyLevel(surround), side, drawnGreyLevel(value));
    if (m_luminance)
        showComparisonLuminance();
    ui.comparisonField->setFocus();
}

void ExperimentWindow::comparisonChanged()
{
    // Writing the held value changes the text, which runs this handler again from inside the
    // write; that inner run finds the value in range and draws it.
    if (ui.comparisonField->value() > 255)
        ui.comparisonField->setValue(255);
    if (ui.comparisonField->value() < 0)
        ui.comparisonField->setValue(0);
    drawComparison();
}

void ExperimentWindow::saveTestStimulus()
{
    saveBmpFile(ui.testImage->raster(), ui.savePathField->text());
    ui.nextTrialButton->setFocus();
}

void ExperimentWindow::closeEvent(QCloseEvent *event)
{
    if (m_recorder)
        reportFailures([this] { m_recorder->finish(TrialEnd::Close); });
    QWidget::closeEvent(event);
}

void ExperimentWindow::showObserverView(QScreen *screen, int backgroundGrey,
                                        std::optional<int> pacedInterval)
{
    m_observerView = new ObserverView(ui.testImage, ui.comparisonImage, backgroundGrey,
                                      ui.comparisonField, this);
    m_observerView->setComparisonPosition(m_comparisonPosition);
    m_observerView->showOn(screen);
    if (pacedInterval) {
        m_pacedInterval = pacedInterval;
        m_intervalTimer = new QTimer(this);
        m_intervalTimer->setSingleShot(true);
        // Never shorter than asked: a coarse timer may fire 5 % early.
        m_intervalTimer->setTimerType(Qt::PreciseTimer);
        connect(m_intervalTimer, &QTimer::timeout, this,
                [this] { reportFailures([this] { endInterval(); }); });
        connect(m_observerView, &ObserverView::enterPressed, this,
                &ExperimentWindow::observerPressedEnter);
        m_stimuliGone = new FrameWatch(m_observerView, m_observerView);
        connect(m_stimuliGone, &FrameWatch::shown, this,
                [this] { reportFailures([this] { stimuliGone(); }); });
        m_observerView->setPaced(true);
        m_pace = Pace::Instruction;
        m_observerView->showText(observerInstruction());
        m_observerView->activateWindow();
        m_observerView->setFocus();
    }
    // A side is in pixels on purpose, so the stimuli are never shrunk to fit: said instead.
    const QRect stimuli = m_observerView->stimulusArea();
    if (!m_observerView->rect().contains(stimuli))
        tellTheExperimenter(
            translated("ExperimentWindow",
                       "観察者の画面（%1×%2）は刺激（%3×%4）より狭く、刺激の一部が画面の外に"
                       "はみ出して見えません。倍率を下げるか、広い画面を使ってください。")
                .arg(m_observerView->width())
                .arg(m_observerView->height())
                .arg(stimuli.width())
                .arg(stimuli.height()));
    // Read back where the observer sees the stimuli; said here, never on the observer's screen.
    // It goes with the view.
    m_observerCheck =
        new ScreenCheck(m_observerView, {m_observerView}, m_observerView, m_observerView);
    m_observerCheck->afterTrial();
    connect(ui.comparisonField, &SpinEdit::editedByUser, m_observerCheck,
            &ScreenCheck::observerActed);
    connect(m_observerCheck, &ScreenCheck::trialShown, this, [this] {
        if (m_recorder && m_observerView->showsStimuli())
            m_recorder->trialShown();
    });
    connect(m_observerCheck, &ScreenCheck::checked, this, [this](ReadBack::Verdict verdict) {
        if (m_recorder)
            m_recorder->screenChecked(verdict);
        if (verdict == ReadBack::Verdict::Transformed)
            tellTheExperimenter(
                translated("ExperimentWindow",
                           "観察者の画面に表示された刺激の明るさが、描いた明るさと一致しません。"
                           "その画面が各色 8 ビットで表示していないか、色の補正や拡大が"
                           "掛かっています。このままでは刺激を正確に提示できません。"));
    });
    connect(m_observerView, &ObserverView::screenLost, this, [this] {
        m_observerView->deleteLater();
        // Nothing more reaches that screen: what waited for its background goes on.
        reportFailures([this] { stimuliGone(); });
        tellTheExperimenter(translated("ExperimentWindow",
                                       "観察者の画面がなくなりました。観察者の表示を閉じ、"
                                       "この画面で実験を続けます。"));
    });
    if (m_recorder)
        m_recorder->setScreen(screen);
}

void ExperimentWindow::showLuminance(const LuminanceTable *table)
{
    m_luminance = table;
    showComparisonLuminance();
    ui.comparisonLuminance->show();
}

void ExperimentWindow::showComparisonLuminance()
{
    // Every drawn level lies in 0-255, which every table describes.
    const int drawn = drawnGreyLevel(ui.comparisonField->value());
    ui.comparisonLuminance->setText(
        QStringLiteral("%1 cd/m²").arg(luminanceAt(*m_luminance, drawn).value_or(0), 0, 'f', 1));
    // Wholly readable: it grows from its corner with its text, as every label was sized.
    ui.comparisonLuminance->resize(ui.comparisonLuminance->sizeHint());
}

ObserverView *ExperimentWindow::observerView() const
{
    return m_observerView;
}

void ExperimentWindow::tellTheExperimenter(const QString &message)
{
    // Said below the stimuli, not over them, and without taking the keyboard: the observer's keys
    // still reach the comparison field, and the experimenter closes the message when it has been
    // read.
    auto *box = new MessageBox(QMessageBox::Warning, ErrorBox::caption(), message, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    const QRect stimuli = ui.testImage->geometry() | ui.comparisonImage->geometry();
    box->move(mapToGlobal(stimuli.bottomLeft() + QPoint(0, 8)));
    box->show();
}

void ExperimentWindow::showRecordingStatus()
{
    // Where the window says that nothing is recorded, it says what is.
    const qsizetype waiting = m_recorder->waitingTrials();
    QString text =
        translated("ExperimentWindow", "記録中: %n 試行", nullptr, m_recorder->recordedTrials());
    if (waiting > 0)
        text += translated("ExperimentWindow", "（%n 試行が書き込み待ち）", nullptr, int(waiting));
    ui.recordingStatus->setText(text);
    QPalette palette = ui.recordingStatus->palette();
    palette.setColor(QPalette::WindowText, waiting > 0 ? QColor(255, 0, 0) : QColor(0, 128, 128));
    ui.recordingStatus->setPalette(palette);
    // Wholly readable: a longer text moves left from its place, never past the window's edge.
    const QSize size = ui.recordingStatus->sizeHint();
    constexpr int margin = 4;
    ui.recordingStatus->setGeometry(
        std::min(m_statusCorner.x(), m_laidOutWidth - margin - size.width()), m_statusCorner.y(),
        size.width(), size.height());
    // The path as typed, however it looks: a tooltip would read markup in it.
    ui.recordingStatus->setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>")
                                       .arg(m_recorder->resultsPath().toHtmlEscaped()));
}

bool ExperimentWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
    const bool backward = key == Qt::Key_Up || key == Qt::Key_Left;
    if (!forward && !backward)
        return QWidget::eventFilter(watched, event);
    // An arrow key moves to the other option as Qt's own navigation does, and switches the order
    // when it leaves the selected one; but the focus moves before the switch, not after it: the
    // trial the switch starts hands the keyboard to the comparison field, and Qt would take it
    // back to the option button.
    auto *option = static_cast<QRadioButton *>(watched);
    QRadioButton *next = forward ? ui.descendingOrder : ui.ascendingOrder;
    if (next != option) {
        const bool leavesTheSelection = option->isChecked();
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        if (leavesTheSelection)
            next->click();
    }
    return true;
}

std::optional<PresentationOrder> ExperimentWindow::selectedOrder() const
{
    if (ui.ascendingOrder->isChecked())
        return PresentationOrder::Ascending;
    if (ui.descendingOrder->isChecked())
        return PresentationOrder::Descending;
    return std::nullopt;
}

void ExperimentWindow::applyWindowFont()
{
    // A .ui file can give fonts only in points; this window is laid out in pixels, so the sizes
    // are set here. "ＭＳ Ｐゴシック" is asked for first; IPAPGothic is drawn to the same metrics.
    QFont windowFont = font();
    windowFont.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    windowFont.setPixelSize(19);
    setFont(windowFont);
}

bool ExperimentWindow::namesTheFieldToItsRight(const QLabel *label) const
{
    return label == ui.testSurroundLabel || label == ui.testSquareLabel ||
           label == ui.comparisonSurroundLabel || label == ui.startValuesLabel ||
           label == ui.sideLabel || label == ui.comparisonLabel;
}

void ExperimentWindow::applyFontsAndColours()
{
    const QFont windowFont = font();
    // Every box the program shows speaks in the window's typeface, at the platform's usual size
    // for messages.
    QFont messageFont = QApplication::font("QMessageBox");
    messageFont.setFamilies(windowFont.families());
    QApplication::setFont(messageFont, "MessageBox");

    const auto setOwnFont = [&windowFont](QWidget *control, int pixelSize, QColor colour) {
        QFont own = windowFont;
        own.setPixelSize(pixelSize);
        control->setFont(own);
        // Only the role of the control's own text: a field's buttons keep their black arrows.
        QPalette palette = control->palette();
        const QPalette::ColorRole role = qobject_cast<QLineEdit *>(control) ? QPalette::Text
                                         : qobject_cast<QAbstractButton *>(control)
                                             ? QPalette::ButtonText
                                             : QPalette::WindowText;
        palette.setColor(role, colour);
        control->setPalette(palette);
    };
    const QColor blue(0, 0, 255), red(255, 0, 0), teal(0, 128, 128), black(0, 0, 0);
    const QColor windowText = palette().color(QPalette::WindowText);
    setOwnFont(ui.arrowKeysHint, 24, red);
    setOwnFont(ui.recordingStatus, 19, teal);
    setOwnFont(ui.nextTrialButton, 27, black);
    setOwnFont(ui.comparisonField, 27, red);
    setOwnFont(ui.saveButton, 11, windowText);
    for (QWidget *field : {ui.sideField, ui.ascendingStartField, ui.descendingStartField,
                           ui.testSurroundField, ui.testSquareField, ui.comparisonSurroundField})
        setOwnFont(field, 19, blue);
}
