// Writes a PNG picture for the README: a luminance table's curve, drawn as the measuring window
// draws it. Needs no display.
// Usage: make_luminance_curve TABLE CURVE.png

#include "luminance/luminance_table.h"
#include "measuring_window/luminance_curve.h"
#include "platform/failure.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream err(stderr);
    if (argc != 3) {
        err << "usage: make_luminance_curve TABLE CURVE.png\n";
        return 2;
    }
    try {
        const LuminanceTable table = readLuminanceTable(QString::fromLocal8Bit(argv[1]));
        QImage picture(640, 400, QImage::Format_RGB32);
        QPainter painter(&picture);
        QFont font = painter.font();
        font.setPixelSize(15);
        painter.setFont(font);
        paintLuminanceCurve(painter, picture.rect(), table.points);
        painter.end();
        if (!picture.save(QString::fromLocal8Bit(argv[2])))
            throw Failure(QStringLiteral("cannot write ") + QString::fromLocal8Bit(argv[2]));
    } catch (const Failure &failure) {
        err << failure.message() << '\n';
        return 1;
    }
    return 0;
}
