#include "measurement/measure_luminance.h"

#include "measurement/measurement_dialog.h"
#include "platform/error_box.h"
#include "platform/screen_description.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <cstdio>

namespace {

// Asks before an earlier measurement is lost. Keeping it is the answer that Enter and Escape give.
// Qt's box, told to show its text as plain text: the program's own MessageBox only says OK.
bool mayReplace(const QString &file, QScreen *screen)
{
    QMessageBox box(QMessageBox::Question, ErrorBox::caption(),
                    QStringLiteral("%1 はすでにあります。測定の値で置き換えますか？")
                        .arg(QFileInfo(file).absoluteFilePath()));
    box.setTextFormat(Qt::PlainText);
    box.setScreen(screen);
    QPushButton *replace =
        box.addButton(QStringLiteral("置き換える(&O)"), QMessageBox::DestructiveRole);
    QPushButton *keep = box.addButton(QStringLiteral("やめる"), QMessageBox::RejectRole);
    box.setDefaultButton(keep);
    box.setEscapeButton(keep);
    box.exec();
    return box.clickedButton() == replace;
}

} // namespace

int measureLuminance(const MeasurementSettings &settings, QScreen *measured)
{
    QScreen *own = QGuiApplication::primaryScreen();
    if (!measured)
        measured = own;
    if (QFileInfo::exists(settings.file) && !mayReplace(settings.file, own)) {
        std::fputs(QStringLiteral("%1 はそのままです。測定はしませんでした。\n")
                       .arg(settings.file)
                       .toLocal8Bit()
                       .constData(),
                   stderr);
        return 1;
    }
    Measurement measurement(settings, describeScreen(measured));
    MeasurementDialog dialog(measurement, measured, own);
    dialog.start();
    return QApplication::exec();
}
