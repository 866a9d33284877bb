// Showing a PDF: the time from the decrypted bytes to the first page drawn,
// by the helper process the program uses (a process started, the document
// handed over in a sealed memory file, the page drawn and sent back) and, as
// the peer, by the PDF library in this process. Documents of 10 and 300
// pages of a real manual's text.
#include "app/core/pdf_helper_process.h"
#include "bench_application.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QRegularExpression>
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <map>

using morvel::SecureBuffer;
using morvel::TPdfHelperProcess;
using morvel::bench::EnsureApplication;

namespace {

const QSize kFirstPage(794, 1123); // A4 at 96 dots an inch

// The pages hold the flex manual's text where the machine has it, else a
// made-up one of the same kind.
QStringList manualLines()
{
    QFile file(QStringLiteral("/usr/share/doc/flex/flex.html"));
    QStringList lines;
    if (file.open(QIODevice::ReadOnly))
        lines = QString::fromUtf8(file.readAll()).remove(QRegularExpression(QStringLiteral("<[^>]*>"))).split('\n');
    if (lines.size() < 100)
        for (int i = 0; i < 5000; ++i)
            lines << QStringLiteral("Line %1 of a manual: the scanner reads its input and matches patterns.").arg(i);
    return lines;
}

QByteArray realManual()
{
    QByteArray bytes;
    gzFile file = gzopen("/usr/share/doc/flex-doc/flex.pdf.gz", "rb");
    if (file == nullptr)
        return bytes;
    char chunk[65536];
    int got = 0;
    while ((got = gzread(file, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, got);
    gzclose(file);
    return bytes;
}

const QByteArray& document(int pages)
{
    static std::map<int, QByteArray> made;
    QByteArray& bytes = made[pages];
    if (!bytes.isEmpty())
        return bytes;
    if (pages == 0)
        return bytes = realManual();
    static const QStringList lines = manualLines();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    const int lineHeight = painter.fontMetrics().height();
    const int perPage = writer.height() / lineHeight - 1;
    int line = 0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        for (int row = 0; row < perPage; ++row, ++line)
            painter.drawText(0, (row + 1) * lineHeight, lines[line % lines.size()]);
    }
    painter.end();
    return bytes;
}

void BM_FirstPageByTheHelper(benchmark::State& state)
{
    EnsureApplication();
    const QByteArray& bytes = document(static_cast<int>(state.range(0)));
    if (bytes.isEmpty())
        return state.SkipWithError("no such document here");
    const SecureBuffer plain(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    for (auto _ : state) {
        TPdfHelperProcess helper;
        QEventLoop loop;
        QObject::connect(&helper, &TPdfHelperProcess::Opened, &loop, [&] { helper.RequestPage(0, kFirstPage); });
        QObject::connect(&helper, &TPdfHelperProcess::PageRendered, &loop, &QEventLoop::quit);
        QObject::connect(&helper, &TPdfHelperProcess::Failed, &loop, [&](const QString& reason) {
            state.SkipWithError(reason.toStdString().c_str());
            loop.quit();
        });
        helper.Open(plain);
        loop.exec();
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_FirstPageInProcess(benchmark::State& state)
{
    EnsureApplication();
    QByteArray bytes = document(static_cast<int>(state.range(0)));
    if (bytes.isEmpty())
        return state.SkipWithError("no such document here");
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument pdf;
        QEventLoop loop;
        QObject::connect(&pdf, &QPdfDocument::statusChanged, &loop, [&](QPdfDocument::Status status) {
            if (status != QPdfDocument::Status::Loading)
                loop.quit();
        });
        pdf.load(&buffer);
        if (pdf.status() == QPdfDocument::Status::Loading)
            loop.exec();
        benchmark::DoNotOptimize(pdf.render(0, kFirstPage));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(BM_FirstPageByTheHelper)->Arg(10)->Arg(300)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPageInProcess)->Arg(10)->Arg(300)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
