// Peak memory of showing a camera's photo in the picture pane, as the
// program shows it: a 48 and a 200-megapixel JPEG decoded, drawn, and fitted
// to the window with the slowest filter of the menu, the 200-megapixel one
// also as a phone writes it held upright (its orientation tag turns it a
// quarter), baseline and progressive, and a step from one 200-megapixel
// photo to the next; each in a child process of its own ("peak_MB"; 200
// megapixels must stay within 1.5 GB). Beside each photo, in the same run,
// the peer: what a viewer written plainly on Qt does with it (the reader's own turn, a pixmap of the
// whole, a smooth scale to the window), as "peer_peak_MB" and the ratios
// "peak_ratio" and "time_ratio" (ours over the peer's). And a few hundred
// bytes of progressive JPEG that claim 20000 x 13421 pixels turned by their
// tag: refused before its decoder takes the coefficients of the whole
// claimed picture ("peak_MB" ours, beside the peer's that decodes it).

#include "app/core/shown_picture.h"
#include "app/dialogs/ui_hooks.h"
#include "app/window/application_forms.h"
#include "app/window/main_window.h"
#include "bench_application.h"
#include "child_peak.h"
#include "tests/common/quadrant_jpeg.h"
#include "tests/common/test_pictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include <functional>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

namespace {

constexpr int kLanczos3 = 9;
constexpr QSize kWindow(1280, 800);

// Photos of Width x Height written row by row, so that the benchmark
// process never holds their pixels, with Orientation's tag (0: none); empty
// when they cannot be written.
std::vector<std::string> writePhotos(const QTemporaryDir& folder, int count, int width, int height, int orientation = 0,
                                     bool progressive = false)
{
    std::vector<std::string> photos;
    for (int i = 0; i < count; ++i) {
        photos.push_back(folder.filePath(QStringLiteral("photo%1.jpg").arg(i)).toStdString());
        if (!morvel::testing::WriteQuadrantJpeg(photos.back(), width, height, orientation, progressive))
            return {};
    }
    return photos;
}

// The program's window, fitting pictures with the slowest filter; a message
// (a picture refused) ends the child as failed.
morvel::TForm1* showingForm(const QTemporaryDir& folder)
{
    morvel::bench::EnsureApplication();
    morvel::SetMessageSink([](const QString& text, QMessageBox::StandardButtons) -> QMessageBox::StandardButton {
        throw std::runtime_error(text.toStdString());
    });
    morvel::TForm1* form = morvel::CreateApplicationForms();
    form->resize(kWindow);
    form->show();
    form->SetWorkDir(folder.filePath(QStringLiteral("work")).toStdString());
    form->Options().ZoomOutToFit = true;
    form->Options().ResampleFilterIndex = kLanczos3;
    return form;
}

// Shows Photo fitted, the filter's picture included, and draws the window.
void showFitted(morvel::TForm1& form, const std::string& photo, int width)
{
    form.ViewFile(photo);
    if (form.Core().Picture().Original().width() != width)
        throw std::runtime_error("not shown");
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(form.grab());
}

// The peer: Photo read whole and turned by Qt's reader (no limit of ours),
// held as a pixmap to draw, and scaled smoothly to fit the window.
void showPlainly(const std::string& photo)
{
    morvel::bench::EnsureApplication();
    QImageReader::setAllocationLimit(0);
    QImageReader reader(QString::fromStdString(photo));
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw std::runtime_error("not read");
    const QPixmap whole = QPixmap::fromImage(image);
    benchmark::DoNotOptimize(image.scaled(kWindow, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    benchmark::DoNotOptimize(whole.isNull());
}

// Peak and seconds of a child that runs Work.
std::pair<double, double> peakAndSeconds(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    const double peak = morvel::bench::PeakMegabytes(work);
    return {peak, double(clock.nsecsElapsed()) / 1e9};
}

// Fitted, then at its own size, drawn where it shows. The third argument:
// the orientation tag, 0 for none; from 5 on it turns the photo a quarter;
// the fourth, 1 for a progressive JPEG (its decoder keeps the coefficients
// of the whole photo).
void ShowCameraPhoto(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const int orientation = static_cast<int>(state.range(2));
    const QTemporaryDir folder;
    const std::vector<std::string> photos = writePhotos(folder, 1, width, height, orientation, state.range(3) != 0);
    if (photos.empty()) {
        state.SkipWithError("the photo cannot be written");
        return;
    }
    std::pair<double, double> ours{}, peer{};
    for (auto _ : state) {
        ours = peakAndSeconds([&] {
            morvel::TForm1* form = showingForm(folder);
            showFitted(*form, photos.front(), orientation >= 5 ? height : width);
            form->Options() = {};
            form->FormResize();
            benchmark::DoNotOptimize(form->grab());
        });
        peer = peakAndSeconds([&] { showPlainly(photos.front()); });
    }
    morvel::bench::ReportPeak(state, ours.first);
    if (peer.first > 0) {
        state.counters["peer_peak_MB"] = peer.first;
        state.counters["peak_ratio"] = ours.first / peer.first;
        state.counters["time_ratio"] = ours.second / peer.second;
    }
}
BENCHMARK(ShowCameraPhoto)
    ->Args({8000, 6000, 0, 0})
    ->Args({16320, 12240, 0, 0})
    ->Args({16320, 12240, 6, 0})
    ->Args({16320, 12240, 6, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From one photo to the next, as the slideshow and the space key step.
void StepBetweenCameraPhotos(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const QTemporaryDir folder;
    const std::vector<std::string> photos = writePhotos(folder, 2, width, height);
    if (photos.empty()) {
        state.SkipWithError("the photos cannot be written");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        peak = morvel::bench::PeakMegabytes([&] {
            morvel::TForm1* form = showingForm(folder);
            for (const std::string& photo : photos)
                showFitted(*form, photo, width);
        });
    }
    morvel::bench::ReportPeak(state, peak);
}
BENCHMARK(StepBetweenCameraPhotos)->Args({16320, 12240})->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Claimed, never held: the picture is refused, so none shows.
void ShowClaimedProgressiveJpeg(benchmark::State& state)
{
    const QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("claimed.jpg"));
    QFile file(photo);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(morvel::testing::ProgressiveJpegClaimingSize(20000, 13421, 6)) < 0 || !file.flush()) {
        state.SkipWithError("the picture cannot be written");
        return;
    }
    std::pair<double, double> ours{}, peer{};
    for (auto _ : state) {
        ours = peakAndSeconds([&] {
            morvel::TForm1* form = showingForm(folder);
            morvel::SetMessageSink([](const QString&, QMessageBox::StandardButtons) { return QMessageBox::Ok; });
            form->ViewFile(photo.toStdString());
            if (!form->Core().Picture().Original().isNull())
                throw std::runtime_error("shown");
        });
        peer = peakAndSeconds([&] { showPlainly(photo.toStdString()); });
    }
    morvel::bench::ReportPeak(state, ours.first);
    if (peer.first > 0) {
        state.counters["peer_peak_MB"] = peer.first;
        state.counters["peak_ratio"] = ours.first / peer.first;
    }
}
BENCHMARK(ShowClaimedProgressiveJpeg)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
