// morvel-html: the HTML viewer engine from the command line.
//   morvel-html dump FILE                   the document model as indented text
//   morvel-html render FILE WIDTH OUT.png   the whole page drawn offscreen;
//       a page taller than one picture holds goes to OUT-1.png, OUT-2.png, ...

#include "htmlview/layout/document_dump.h"
#include "htmlview/parse/html_parser.h"
#include "htmlview/widget/page_viewer.h"
#include "htmlview/widget/qt_text_host.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

using namespace morvel::htmlview;

namespace {

constexpr int MaxRenderWidth = 10000;
// The viewer draws a window's height at a time, and its tables clamp what
// they draw to a band a few thousand pixels high, so a page is drawn as the
// viewer shows it: scrolled window by window.
constexpr int WindowHeight = 2000;
// Rows of one picture (common picture tools refuse taller ones); a taller
// page is written in several.
constexpr int PictureHeight = 16000;
// A taller page would take hundreds of pictures: refused.
constexpr int MaxPageHeight = 3000000;

std::string ReadFile(const char* fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("Can't locate file: ") + fileName);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Dump(const char* fileName)
{
    TQtTextHost host;
    TSectionList document(host);
    TPageParser parser;
    TAnchorList anchors;
    TStringSource source(ReadFile(fileName));
    parser.ParseHtml(document, anchors, source, nullptr);
    if (!parser.Title.empty())
        std::printf("Title \"%s\"\n", parser.Title.c_str());
    if (!parser.BaseHref.empty())
        std::printf("Base \"%s\"\n", parser.BaseHref.c_str());
    for (const auto& [name, section] : anchors)
        std::printf("Anchor \"%s\"\n", name.c_str());
    std::fputs(DumpDocument(document).c_str(), stdout);
    return 0;
}

// OUT.png for the only picture; OUT-N.png (N from 1) for one of several.
std::string PictureName(const std::string& outName, int index, int count)
{
    if (count == 1)
        return outName;
    const size_t dot = outName.rfind('.');
    const size_t slash = outName.rfind('/');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string stem = hasExtension ? outName.substr(0, dot) : outName;
    const std::string extension = hasExtension ? outName.substr(dot) : ".png";
    return stem + "-" + std::to_string(index + 1) + extension;
}

// Rows [top, top + picture's height) of the page, window by window.
void DrawRows(TPageViewer& viewer, int top, QImage& picture)
{
    QPainter painter(&picture);
    const int windowHeight = viewer.PaintPanel()->height();
    for (int row = 0; row < picture.height();) {
        // The last window of the page may not scroll as far as asked: the
        // rows are taken from where it did scroll.
        viewer.SetPosition(top + row);
        const int shown = viewer.Position();
        const int skip = top + row - shown;
        const int rows = std::min(windowHeight - skip, picture.height() - row);
        if (rows <= 0)
            throw std::runtime_error("the page could not be scrolled to row " + std::to_string(top + row));
        QImage window(viewer.PaintPanel()->size(), QImage::Format_RGB32);
        window.fill(Qt::white);
        viewer.PaintPanel()->render(&window);
        painter.drawImage(QPoint(0, row), window, QRect(0, skip, window.width(), rows));
        row += rows;
    }
}

int Render(const char* fileName, const char* widthText, const char* outName)
{
    const int width = std::atoi(widthText);
    if (width < 1 || width > MaxRenderWidth)
        throw std::runtime_error("WIDTH must be 1 to " + std::to_string(MaxRenderWidth));
    TPageViewer viewer;
    viewer.SetBorderStyle(htNone);
    viewer.SetScrollBars(ssNone);
    viewer.SetDefBackground(clWhite);
    viewer.resize(width, WindowHeight);
    viewer.show();
    viewer.OpenHtmlFile(fileName);
    const int pageHeight = std::max(viewer.DocumentHeight(), 1);
    if (pageHeight > MaxPageHeight)
        throw std::runtime_error("the page is " + std::to_string(pageHeight) + " pixels tall; at most " +
                                 std::to_string(MaxPageHeight) + " are drawn");
    // A short page is drawn in one window of its own height.
    viewer.resize(width, std::min(pageHeight, WindowHeight));
    const int count = (pageHeight + PictureHeight - 1) / PictureHeight;
    for (int index = 0; index < count; ++index) {
        const int top = index * PictureHeight;
        QImage picture(width, std::min(PictureHeight, pageHeight - top), QImage::Format_RGB32);
        if (picture.isNull())
            throw std::runtime_error("not enough memory for a picture of the page");
        picture.fill(Qt::white);
        DrawRows(viewer, top, picture);
        const std::string name = PictureName(outName, index, count);
        if (!picture.save(QString::fromLocal8Bit(name.c_str()), "PNG"))
            throw std::runtime_error("Can't write " + name);
        if (count > 1)
            std::printf("%s\n", name.c_str());
    }
    return 0;
}

int Usage()
{
    std::fputs("usage: morvel-html dump FILE\n"
               "       morvel-html render FILE WIDTH OUT.png\n"
               "         draws the whole page; one taller than 16000 pixels goes to\n"
               "         OUT-1.png, OUT-2.png, ... (16000 rows each, names printed)\n",
               stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "dump" && argc == 3)
            return Dump(argv[2]);
        if (command == "render" && argc == 5)
            return Render(argv[2], argv[3], argv[4]);
        return Usage();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "morvel-html: %s\n", error.what());
        return 1;
    }
}
