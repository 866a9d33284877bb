// Peak memory of showing a camera's photo in the picture pane, as the
// program shows it: a 48 and a 200-megapixel JPEG decoded, drawn, and fitted
// to the window with the slowest filter of the menu, each in a child process
// of its own ("peak_MB"; a 200-megapixel photo must stay within 1.5 GB).

#include "app/core/shown_picture.h"
#include "app/dialogs/ui_hooks.h"
#include "app/window/application_forms.h"
#include "app/window/main_window.h"
#include "bench_application.h"
#include "child_peak.h"
#include "tests/common/quadrant_jpeg.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

constexpr int kLanczos3 = 9;

void ShowCameraPhoto(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    // Written row by row: the benchmark process never holds the pixels.
    const QTemporaryDir folder;
    const std::string photo = folder.filePath(QStringLiteral("photo.jpg")).toStdString();
    if (!morvel::testing::WriteQuadrantJpeg(photo, width, height)) {
        state.SkipWithError("the photo cannot be written");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        peak = morvel::bench::PeakMegabytes([&] {
            morvel::bench::EnsureApplication();
            morvel::SetMessageSink(
                [](const QString& text, QMessageBox::StandardButtons) -> QMessageBox::StandardButton {
                    throw std::runtime_error(text.toStdString());
                });
            morvel::TForm1* form = morvel::CreateApplicationForms();
            form->resize(1280, 800);
            form->show();
            form->SetWorkDir(folder.filePath(QStringLiteral("work")).toStdString());
            form->Options().ZoomOutToFit = true;
            form->Options().ResampleFilterIndex = kLanczos3;
            form->ViewFile(photo);
            if (form->Core().Picture().Original().width() != width)
                throw std::runtime_error("not shown");
            QThreadPool::globalInstance()->waitForDone(); // the filtered fit
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(form->grab());
            // And at its own size, drawn where it shows.
            form->Options() = {};
            form->FormResize();
            benchmark::DoNotOptimize(form->grab());
        });
    }
    morvel::bench::ReportPeak(state, peak);
}
BENCHMARK(ShowCameraPhoto)
    ->Args({8000, 6000})
    ->Args({16320, 12240})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
