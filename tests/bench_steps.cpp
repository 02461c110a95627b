// The cost inside the program of what the observer and the experimenter do most: one step of the
// comparison, one test drawing, one trial and one save. Google Benchmark, Qt's offscreen platform.

#include "bmp_file.h"
#include "error_box.h"
#include "stimulus.h"
#include "tform1.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

TForm1 *form = nullptr;

// The observer's step: the change handling, both rectangles and the image's update request.
void comparisonStep(benchmark::State &state)
{
    int value = 100;
    for (auto _ : state) {
        value = value == 100 ? 101 : 100;
        form->ui.SpinEdit1->setValue(value);
    }
}
BENCHMARK(comparisonStep);

// The same, and the window's repaint of what changed, as it happens after every key press.
void comparisonStepPainted(benchmark::State &state)
{
    int value = 100;
    for (auto _ : state) {
        value = value == 100 ? 101 : 100;
        form->ui.SpinEdit1->setValue(value);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}
BENCHMARK(comparisonStepPainted);

// A test drawing whose surround changes, so that every pixel is rewritten.
void testDrawing(benchmark::State &state)
{
    Canvas &canvas = form->ui.Image1->canvas();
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
        form->ui.SpinEdit1->setValue(120);
        form->Button1Click();
    }
}
BENCHMARK(trial);

// Writing the file includes flushing it to the disk.
void save(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stimulus.bmp"));
    for (auto _ : state)
        saveBmpFile(form->ui.Image1->raster(), path);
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
    TForm1 window;
    window.show();
    QCoreApplication::processEvents();
    form = &window;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
