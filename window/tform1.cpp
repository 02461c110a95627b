#include "tform1.h"

#include "close_glyph.h"
#include "error_box.h"
#include "screen_check.h"
#include "stimulus_file/default_path.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QPalette>

#include <initializer_list>

namespace {

// Binds a control's event to a handler through the error box, for any signal's arguments.
template <typename Handler> auto reported(TForm1 *form, Handler handler)
{
    return [form, handler](auto &&...) { reportFailures([&] { (form->*handler)(); }); };
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);
    applyFontsAndColours();
    // Labels size themselves to their text in their font, growing from their top-left corner.
    for (QLabel *label : findChildren<QLabel *>())
        label->resize(label->sizeHint());
    ui.BitBtn1->setIcon(closeGlyph());
    ui.Edit3->setText(defaultStimulusPath());
    ui.Edit3->home(false); // show a path from its beginning, like every other field
    move(4, 12);

    connect(ui.BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    connect(ui.Button1, &QPushButton::clicked, this, reported(this, &TForm1::Button1Click));
    connect(ui.Button2, &QPushButton::clicked, this, reported(this, &TForm1::Button2Click));
    connect(ui.Button3, &QPushButton::clicked, this, reported(this, &TForm1::Button3Click));
    // The group's click comes only when the selection moves to the other item.
    for (QRadioButton *item : {ui.RadioGroup1Item0, ui.RadioGroup1Item1}) {
        connect(item, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                reportFailures([this] { RadioGroup1Click(); });
        });
    }
    // Only the selected option is a tab stop, from the start: Tab and Shift+Tab both enter the
    // group at the order in use. Qt settles this only once the selection first moves.
    ui.RadioGroup1Item1->setFocusPolicy(
        Qt::FocusPolicy(ui.RadioGroup1Item1->focusPolicy() & ~Qt::TabFocus));
    for (QRadioButton *item : {ui.RadioGroup1Item0, ui.RadioGroup1Item1})
        item->installEventFilter(this);
    ui.SpinEdit1->setChangeHandler([this] { SpinEdit1Change(); });
    m_screenCheck = new ScreenCheck({ui.Image1, ui.Image2}, this);

    reportFailures([this] { FormCreate(); });
}

void TForm1::FormCreate()
{
    Button1Click();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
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
    auto *item = static_cast<QRadioButton *>(watched);
    QRadioButton *next = forward ? ui.RadioGroup1Item1 : ui.RadioGroup1Item0;
    if (next != item) {
        const bool leavesTheSelection = item->isChecked();
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        if (leavesTheSelection)
            next->click();
    }
    return true;
}

int TForm1::RadioGroup1ItemIndex() const
{
    if (ui.RadioGroup1Item0->isChecked())
        return 0;
    if (ui.RadioGroup1Item1->isChecked())
        return 1;
    return -1;
}

void TForm1::applyFontsAndColours()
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
    setOwnFont(ui.Label7, 24, red);
    setOwnFont(ui.Label32, 19, teal);
    setOwnFont(ui.Button1, 27, black);
    setOwnFont(ui.SpinEdit1, 27, red);
    setOwnFont(ui.Button3, 11, windowText);
    for (QWidget *field : {ui.Edit1, ui.Edit4, ui.Edit13, ui.Edit2, ui.Edit5, ui.Edit6})
        setOwnFont(field, 19, blue);
}
