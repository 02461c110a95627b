// The cost inside the program of what the observer and the experimenter do most: one step of the
// comparison, one test drawing, one trial and one save; and, while recording, the end of a trial
// with its summary and the summary's picture. Google Benchmark, Qt's offscreen platform.

#include "analysis/summary_chart.h"
#include "controls/error_box.h"
#include "experiment/stimulus.h"
#include "platform/whole_file.h"
#include "recording/recorder.h"
#include "stimulus_file/bmp_file.h"
#include "window/experiment_window.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

ExperimentWindow *experimentWindow = nullptr;

// The observer's step: the change handling, both rectangles and the image's update request.
void comparisonStep(benchmark::State &state)
{
    int value = 100;
    for (auto _ : state) {
        value = value == 100 ? 101 : 100;
        experimentWindow->ui.comparisonField->setValue(value);
    }
}
BENCHMARK(comparisonStep);

// The same, and the window's repaint of what changed, as it happens after every key press.
void comparisonStepPainted(benchmark::State &state)
{
    int value = 100;
    for (auto _ : state) {
        value = value == 100 ? 101 : 100;
        experimentWindow->ui.comparisonField->setValue(value);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}
BENCHMARK(comparisonStepPainted);

// A test drawing whose surround changes, so that every pixel is rewritten.
void testDrawing(benchmark::State &state)
{
    Canvas &canvas = experimentWindow->ui.testImage->canvas();
    int surround = 50;
    for (auto _ : state) {
        surround = surround == 50 ? 51 : 50;
        drawSurround(canvas, greyColour(surround));
        drawSquare(canvas, 60, greyColour(140));
    }
}
BENCHMARK(testDrawing);

void trial(benchmark::State &state)
{
    for (auto _ : state) {
        experimentWindow->ui.comparisonField->setValue(120);
        experimentWindow->startTrial();
    }
}
BENCHMARK(trial);

// Writing the file includes flushing it to the disk.
void save(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stimulus.bmp"));
    for (auto _ : state)
        saveBmpFile(experimentWindow->ui.testImage->raster(), path);
}
BENCHMARK(save)->Unit(benchmark::kMillisecond);

// A session well under way: four conditions, each three times in each order.
QList<TrialRow> sessionRows()
{
    QList<TrialRow> rows;
    for (int i = 0; i < 24; ++i) {
        TrialRow row;
        row.trial = i + 1;
        row.design = DesignTrial{2 + i % 4, 1 + i / 8, QStringLiteral("c%1").arg(i % 4)};
        row.order = i % 8 < 4 ? PresentationOrder::Ascending : PresentationOrder::Descending;
        row.testSurround = 30 + 50 * (i % 4);
        row.testSquare = 140;
        row.testSide = 60;
        row.comparisonSurround = 255;
        row.finalValue = 100 + (i * 37) % 80;
        rows << row;
    }
    return rows;
}

// The summary's table from the rows, as after every recorded trial.
void summaryTable(benchmark::State &state)
{
    const QList<TrialRow> rows = sessionRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(conditionsTsv(summarize(rows)));
}
BENCHMARK(summaryTable)->Unit(benchmark::kMicrosecond);

// The summary's picture from its figures, painted and encoded: as SVG, and as PNG.
void summaryPictureSvg(benchmark::State &state)
{
    const QList<ConditionSummary> conditions = summarize(sessionRows());
    for (auto _ : state)
        benchmark::DoNotOptimize(chartSvg(summaryChart(conditions, QStringLiteral("観察者 P01"))));
}
BENCHMARK(summaryPictureSvg)->Unit(benchmark::kMillisecond);

void summaryPicturePng(benchmark::State &state)
{
    const QList<ConditionSummary> conditions = summarize(sessionRows());
    for (auto _ : state)
        benchmark::DoNotOptimize(chartPng(summaryChart(conditions, QStringLiteral("観察者 P01"))));
}
BENCHMARK(summaryPicturePng)->Unit(benchmark::kMillisecond);

// The picture's two files replacing the earlier ones, each flushed to the disk.
void summaryPictureFiles(benchmark::State &state)
{
    QTemporaryDir folder;
    const Chart chart = summaryChart(summarize(sessionRows()), QStringLiteral("観察者 P01"));
    const QByteArray svg = chartSvg(chart), png = chartPng(chart);
    for (auto _ : state) {
        replaceWholeFile(folder.filePath(QStringLiteral("summary.svg")), svg);
        replaceWholeFile(folder.filePath(QStringLiteral("summary.png")), png);
    }
}
BENCHMARK(summaryPictureFiles)->Unit(benchmark::kMillisecond);

// The end of a recorded trial, as "次の試行" ends it, on the window's thread: the row appended and
// flushed, the sidecar and the summary rewritten. The summary's picture follows on a thread of its
// own once the keys rest (its cost: summaryPicturePng, summaryPictureFiles). The session grows by a
// trial each time.
void recordedTrialEnd(benchmark::State &state)
{
    QTemporaryDir folder;
    Recorder recorder({folder.path(), QStringLiteral("P01"), QStringLiteral("S1")}, nullptr);
    int trial = 0;
    for (auto _ : state) {
        ++trial;
        recorder.trialStarted(
            {trial % 2 ? PresentationOrder::Ascending : PresentationOrder::Descending, 60,
             30 + 50 * (trial % 4), 140, 60, std::nullopt});
        recorder.comparisonDrawn(255, 60, 100 + trial % 80);
        recorder.endTrial(TrialEnd::NextTrial);
        recorder.trialShown();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(recordedTrialEnd)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ErrorBox::setPresenterForTesting([](const QString &, const QString &text) {
        qFatal("unexpected failure: %s", qPrintable(text));
    });
    ExperimentWindow window;
    window.show();
    QCoreApplication::processEvents();
    experimentWindow = &window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
