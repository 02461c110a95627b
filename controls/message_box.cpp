#include "controls/message_box.h"

#include "controls/painted_before_mapping.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyle>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

QStyle::StandardPixmap standardPixmap(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Critical:
        return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Warning:
        return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Question:
        return QStyle::SP_MessageBoxQuestion;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

} // namespace

MessageBox::MessageBox(QMessageBox::Icon icon, const QString &caption, const QString &text,
                       QWidget *parent)
    : QDialog(parent), m_icon(icon), m_textView(new QTextEdit(this))
{
    // Only now does the box know its own class, whose font the program chose.
    setFont(QApplication::font(this));
    setWindowTitle(caption);

    auto *iconLabel = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    if (icon != QMessageBox::NoIcon)
        iconLabel->setPixmap(
            style()->standardIcon(standardPixmap(icon), nullptr, this).pixmap(iconSize, iconSize));
    iconLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_textView->setReadOnly(true);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setFocusPolicy(Qt::NoFocus); // Return and Escape belong to the button
    m_textView->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_textView->document()->setDocumentMargin(0);
    // Drawn on the box's own face, as a message box's text is.
    m_textView->viewport()->setAutoFillBackground(false);
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    m_textView->setPalette(palette);
    m_textView->setPlainText(text);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setCenterButtons(
        style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);

    auto *layout = new QGridLayout(this);
    layout->setHorizontalSpacing(16);
    layout->addWidget(iconLabel, 0, 0);
    layout->addWidget(m_textView, 0, 1);
    layout->addWidget(buttons, 1, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    fitTextToScreen();
    buttons->button(QDialogButtonBox::Ok)->setFocus();
}

void MessageBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A box opens over a window whose program is busy (a write that failed, a trial's end, the
    // first frames of the windows): it is readable the moment it is on the screen, not once the
    // program comes round to painting it.
    if (!event->spontaneous())
        paintBeforeMapping(*this);
}

QString MessageBox::text() const
{
    return m_textView->toPlainText();
}

void MessageBox::fitTextToScreen()
{
    const QScreen *screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);

    // As wide as the longest line, up to a comfortable reading width; then as tall as the wrapped
    // text, up to what the screen leaves for it besides the title bar, the icon and the button.
    const QFontMetrics metrics(m_textView->font());
    int naturalWidth = 0;
    for (const QString &line : text().split(u'\n'))
        naturalWidth = std::max(naturalWidth, metrics.horizontalAdvance(line));
    const int widest = std::max(300, std::min(available.width() / 2, 500));
    const int width = std::min(naturalWidth + 2, widest);

    m_textView->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_textView->setLineWrapColumnOrWidth(width);
    const int textHeight = int(std::ceil(m_textView->document()->size().height()));
    constexpr int roomForTheRest = 160;
    const int tallest = std::max(metrics.height(), available.height() - roomForTheRest);
    if (textHeight <= tallest) {
        m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_textView->setFixedSize(width, textHeight);
    } else {
        m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_textView->setFixedSize(width + m_textView->verticalScrollBar()->sizeHint().width(),
                                 tallest);
    }
}
