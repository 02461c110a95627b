// Writes the README's picture of a session's summary: the picture the program writes beside the
// summary while recording, here from a results file read back (a fixture of the tests).
// Usage: make_summary_picture RESULTS.tsv PICTURE.png

#include "analysis/summary_chart.h"
#include "report/results_reader.h"

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextStream>

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream err(stderr);
    if (argc != 3) {
        err << "usage: make_summary_picture RESULTS.tsv PICTURE.png\n";
        return 2;
    }
    const ReadResults read = readResults(QString::fromLocal8Bit(argv[1]));
    if (!read.problem.isEmpty()) {
        err << read.problem << '\n';
        return 1;
    }
    const Chart chart =
        summaryChart(read.settings.conditions(),
                     QStringLiteral("観察者 %1　セッション S1　ラン 1").arg(read.observer));
    QFile picture(QString::fromLocal8Bit(argv[2]));
    if (!picture.open(QIODevice::WriteOnly) || picture.write(chartPng(chart)) < 0) {
        err << picture.errorString() << '\n';
        return 1;
    }
    return 0;
}
