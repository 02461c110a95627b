#include "window/experiment_window.h"

#include "experiment/parameters.h"
#include "experiment/stimulus.h"
#include "platform/error_box.h"
#include "stimulus_file/bmp_file.h"
#include "stimulus_file/default_path.h"
#include "window/close_glyph.h"
#include "window/screen_check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QPalette>

#include <initializer_list>

namespace {

// Binds a control's event to a handler through the error box, for any signal's arguments.
template <typename Handler> auto reported(ExperimentWindow *window, Handler handler)
{
    return [window, handler](auto &&...) { reportFailures([&] { (window->*handler)(); }); };
}

} // namespace

ExperimentWindow::ExperimentWindow(QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);
    applyFontsAndColours();
    // Labels size themselves to their text in their font, growing from their top-left corner.
    for (QLabel *label : findChildren<QLabel *>())
        label->resize(label->sizeHint());
    ui.closeButton->setIcon(closeGlyph());
    ui.savePathField->setText(defaultStimulusPath());
    ui.savePathField->home(false); // show a path from its beginning, like every other field
    move(4, 12);

    connect(ui.closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(ui.nextTrialButton, &QPushButton::clicked, this,
            reported(this, &ExperimentWindow::startTrial));
    connect(ui.saveButton, &QPushButton::clicked, this,
            reported(this, &ExperimentWindow::saveTestStimulus));
    // An option is toggled on only when the selection moves to it from the other one.
    for (QRadioButton *order : {ui.ascendingOrder, ui.descendingOrder}) {
        connect(order, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                reportFailures([this] { startTrial(); });
        });
    }
    // Only the selected option is a tab stop, from the start: Tab and Shift+Tab both enter the
    // group at the order in use. Qt settles this only once the selection first moves.
    ui.descendingOrder->setFocusPolicy(
        Qt::FocusPolicy(ui.descendingOrder->focusPolicy() & ~Qt::TabFocus));
    for (QRadioButton *order : {ui.ascendingOrder, ui.descendingOrder})
        order->installEventFilter(this);
    ui.comparisonField->setChangeHandler([this] { comparisonChanged(); });
    m_screenCheck = new ScreenCheck({ui.testImage, ui.comparisonImage}, this);

    // The first trial, so that both stimuli are drawn before the window is first shown.
    reportFailures([this] { startTrial(); });
}

void ExperimentWindow::startTrial()
{
    // Writing the start value redraws the comparison at once when the field's text changes.
    if (const auto order = selectedOrder()) {
        QLineEdit *start = *order == PresentationOrder::Ascending ? ui.ascendingStartField
                                                                  : ui.descendingStartField;
        ui.comparisonField->setValue(readNumber(*start));
    }

    Canvas &canvas = ui.testImage->canvas();
    drawSurround(canvas, greyColour(readNumber(*ui.testSurroundField)));
    const std::int32_t side = readNumber(*ui.sideField);
    drawSquare(canvas, side, greyColour(readNumber(*ui.testSquareField)));

    drawComparison();
    m_screenCheck->afterTrial();
}

void ExperimentWindow::drawComparison()
{
    Canvas &canvas = ui.comparisonImage->canvas();
    drawSurround(canvas, greyColour(readNumber(*ui.comparisonSurroundField)));
    const std::int32_t side = readNumber(*ui.sideField);
    drawSquare(canvas, side, greyColour(ui.comparisonField->value()));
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

void ExperimentWindow::applyFontsAndColours()
{
    // A .ui file can give fonts only in points; this window is laid out in pixels, so the sizes
    // are set here. "ＭＳ Ｐゴシック" is asked for first; IPAPGothic is drawn to the same metrics.
    QFont windowFont = font();
    windowFont.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")});
    windowFont.setPixelSize(19);
    setFont(windowFont);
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
