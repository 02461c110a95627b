// The cost inside the program of what the observer and the experimenter do most: one step of the
// comparison, one test drawing, one trial and one save. Google Benchmark, Qt's offscreen platform.

#include "experiment/stimulus.h"
#include "platform/error_box.h"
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
