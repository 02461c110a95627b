#include "measuring_window/measurement_dialog.h"

#include "controls/error_box.h"
#include "luminance/measurement.h"
#include "measuring_window/grey_screen.h"
#include "measuring_window/luminance_curve.h"
#include "platform/decimal_text.h"
#include "platform/translation.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The highest reading accepted, in cd/m²: far above any monitor, so that only a slip is refused.
constexpr double highestReading = 100000;
// Between the window and its corner of the screen.
constexpr int cornerMargin = 16;

} // namespace

MeasurementDialog::MeasurementDialog(Measurement &measurement, QScreen *measured, QScreen *own,
                                     QWidget *parent)
    : QWidget(parent, Qt::Window), m_measurement(measurement), m_measured(measured),
      m_levelLabel(new QLabel(this)),
      m_instruction(new QLabel(
          translated("MeasurementDialog",
                     "画面の中央で輝度計を読み、cd/m² で入力して Enter を押してください。"),
          this)),
      m_readingRow(new QWidget(this)), m_readingField(new QLineEdit(m_readingRow)),
      m_problemLabel(new QLabel(this)), m_curve(new LuminanceCurve(this)),
      m_resultLabel(new QLabel(this)),
      m_backButton(new QPushButton(translated("MeasurementDialog", "戻る(&B)"), this)),
      m_closeButton(new QPushButton(translated("MeasurementDialog", "閉じる(&C)"), this)),
      m_greyScreen(new GreyScreen(this))
{
    setWindowTitle(translated("MeasurementDialog", "輝度の測定"));
    // Over the grey when both stand on the same screen, even when a window manager would raise
    // the grey for a stray click.
    if (measured == own)
        setWindowFlag(Qt::WindowStaysOnTopHint);

    QFont large = m_levelLabel->font();
    large.setPointSizeF(large.pointSizeF() * 1.5);
    m_levelLabel->setFont(large);
    m_instruction->setWordWrap(true);
    auto *readingLayout = new QHBoxLayout(m_readingRow);
    readingLayout->setContentsMargins(0, 0, 0, 0);
    readingLayout->addWidget(m_readingField);
    readingLayout->addWidget(new QLabel(QStringLiteral("cd/m²"), m_readingRow));
    m_problemLabel->setWordWrap(true);
    m_problemLabel->setStyleSheet(QStringLiteral("color: #c00000"));
    // Unwrapped: a path is read whole, and a wrapped label would not grow the window to fit.
    m_resultLabel->setTextFormat(Qt::PlainText);
    m_backButton->setFocusPolicy(Qt::TabFocus);
    m_closeButton->setFocusPolicy(Qt::TabFocus);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_backButton);
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_levelLabel);
    layout->addWidget(m_instruction);
    layout->addWidget(m_readingRow);
    layout->addWidget(m_problemLabel);
    layout->addWidget(m_curve);
    layout->addWidget(m_resultLabel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_instruction->setMinimumWidth(360);

    connect(m_readingField, &QLineEdit::returnPressed, this,
            [this] { reportFailures([this] { takeReading(); }); });
    connect(m_backButton, &QPushButton::clicked, this,
            [this] { reportFailures([this] { goBack(); }); });
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    setScreen(own);
    move(own->availableGeometry().topLeft() + QPoint(cornerMargin, cornerMargin));
    showState();
}

void MeasurementDialog::start()
{
    m_greyScreen->showOn(m_measured);
    show();
    raise();
    activateWindow();
    m_readingField->setFocus();
}

void MeasurementDialog::takeReading()
{
    const QString text = m_readingField->text();
    const std::optional<double> reading = parseDecimal(text);
    if (!reading || *reading > highestReading) {
        refuse(text);
        return;
    }
    m_problemLabel->clear();
    // Whatever the disk says, the reading stays in the field until it is stored.
    m_measurement.take(*reading);
    m_readingField->clear();
    // Taken as read, but said: a table whose luminance falls is refused when it is used.
    const QList<LuminancePoint> points = m_measurement.points();
    for (qsizetype i = 1; i < points.size(); ++i) {
        if (points[i].luminance < points[i - 1].luminance) {
            m_problemLabel->setText(
                translated("MeasurementDialog",
                           "階調 %1 の %2 cd/m² は階調 %3 の %4 cd/m² より低い値です。読み違い"
                           "なら「戻る」で測り直してください。")
                    .arg(points[i].grey)
                    .arg(decimalText(points[i].luminance))
                    .arg(points[i - 1].grey)
                    .arg(decimalText(points[i - 1].luminance)));
            break;
        }
    }
    showState();
}

void MeasurementDialog::goBack()
{
    const bool wasFinished = m_measurement.finished();
    m_measurement.back();
    m_problemLabel->clear();
    m_readingField->clear();
    showState();
    if (wasFinished) {
        // The grey comes back over the whole screen; the window stays over it.
        m_greyScreen->show();
        raise();
        activateWindow();
    }
}

void MeasurementDialog::refuse(const QString &text)
{
    m_problemLabel->setText(
        translated("MeasurementDialog",
                   "0 から 100000 までの数を入力してください（小数点は「.」、例 12.5）: '%1'")
            .arg(text));
    m_problemLabel->show();
    m_readingField->selectAll();
    m_readingField->setFocus();
}

void MeasurementDialog::showState()
{
    const bool finished = m_measurement.finished();
    m_problemLabel->setVisible(!m_problemLabel->text().isEmpty());
    m_instruction->setVisible(!finished);
    m_readingRow->setVisible(!finished);
    m_curve->setVisible(finished);
    m_resultLabel->setVisible(finished);
    m_backButton->setEnabled(m_measurement.position() > 0);
    if (!finished) {
        m_levelLabel->setText(translated("MeasurementDialog", "階調 %1（%2 / %3）")
                                  .arg(m_measurement.level())
                                  .arg(m_measurement.position() + 1)
                                  .arg(m_measurement.count()));
        m_greyScreen->setGrey(m_measurement.level());
        m_readingField->setFocus();
        return;
    }
    const QList<LuminancePoint> points = m_measurement.points();
    m_levelLabel->setText(translated("MeasurementDialog", "測定が終わりました（%n 階調）", nullptr,
                                     int(points.size())));
    m_curve->setPoints(points);
    const std::optional<double> ratio = luminanceRatio(points);
    const QString ratioText =
        ratio ? translated("MeasurementDialog", "最高と最低の輝度の比: %1 : 1")
                    .arg(QString::number(*ratio, 'f', 1))
              : translated("MeasurementDialog",
                           "最低の輝度が 0 cd/m² なので、最高と最低の輝度の比は求まりません。");
    m_resultLabel->setText(ratioText + u'\n' +
                           translated("MeasurementDialog",
                                      "測定値は %1 に保存しました（輝度表として --luminance "
                                      "で使えます）。")
                               .arg(QFileInfo(m_measurement.file()).absoluteFilePath()));
    // The photometer's work is done: the experimenter's screen is the experimenter's again.
    m_greyScreen->hide();
    m_closeButton->setFocus();
}
