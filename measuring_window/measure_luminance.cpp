#include "measuring_window/measure_luminance.h"

#include "controls/error_box.h"
#include "controls/screen_description.h"
#include "measuring_window/measurement_dialog.h"
#include "platform/translation.h"
#include "platform/whole_file.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <cstdio>

namespace {

// On standard error: whoever started the program from a terminal or a script learns it there.
void say(const QString &text)
{
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
}

// Asks before an earlier measurement is lost. Keeping it is the answer that Enter and Escape give.
// Qt's box, told to show its text as plain text: the program's own MessageBox only says OK.
bool mayReplace(const QString &file, QScreen *screen)
{
    QMessageBox box(
        QMessageBox::Question, ErrorBox::caption(),
        translated("MeasureLuminance", "%1 はすでにあります。測定の値で置き換えますか？")
            .arg(QFileInfo(file).absoluteFilePath()));
    box.setTextFormat(Qt::PlainText);
    box.setScreen(screen);
    QPushButton *replace = box.addButton(translated("MeasureLuminance", "置き換える(&O)"),
                                         QMessageBox::DestructiveRole);
    QPushButton *keep =
        box.addButton(translated("MeasureLuminance", "やめる"), QMessageBox::RejectRole);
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
    // Found before the photometer is set up, not after the first reading.
    try {
        checkReplaceable(settings.file);
        checkReplaceable(sidecarPath(settings.file));
    } catch (const Failure &failure) {
        say(translated("Measurement", "%1。測定はしませんでした。").arg(failure.message()));
        ErrorBox::show(failure.message());
        return 1;
    }
    if (QFileInfo::exists(settings.file) && !mayReplace(settings.file, own)) {
        say(translated("MeasureLuminance", "%1 はそのままです。測定はしませんでした。")
                .arg(settings.file));
        return 1;
    }
    Measurement measurement(settings, describeScreen(measured));
    MeasurementDialog dialog(measurement, measured, own);
    dialog.start();
    const int status = QApplication::exec();
    if (!measurement.written()) {
        say(translated("Measurement", "%1 に書き込めなかった測定値があります。"
                                      "表は最後に書き込めた時のままです。")
                .arg(settings.file));
        return 1;
    }
    return status;
}
