// morvel-html: the HTML viewer engine from the command line.
//   morvel-html dump FILE               the document model as indented text
//   morvel-html render FILE WIDTH OUT.png   the page drawn offscreen

#include "htmlview/layout/document_dump.h"
#include "htmlview/parse/html_parser.h"
#include "htmlview/widget/page_viewer.h"
#include "htmlview/widget/qt_text_host.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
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
constexpr int MaxRenderHeight = 100000;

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

int Render(const char* fileName, const char* widthText, const char* outName)
{
    const int width = std::atoi(widthText);
    if (width < 1 || width > MaxRenderWidth)
        throw std::runtime_error("WIDTH must be 1 to " + std::to_string(MaxRenderWidth));
    TPageViewer viewer;
    viewer.SetBorderStyle(htNone);
    viewer.SetScrollBars(ssNone);
    viewer.SetDefBackground(clWhite);
    viewer.resize(width, 600);
    viewer.show();
    viewer.OpenHtmlFile(fileName);
    viewer.resize(width, std::clamp(viewer.DocumentHeight(), 1, MaxRenderHeight));
    QImage image(viewer.PaintPanel()->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    viewer.PaintPanel()->render(&image);
    if (!image.save(QString::fromLocal8Bit(outName), "PNG"))
        throw std::runtime_error(std::string("Can't write ") + outName);
    return 0;
}

int Usage()
{
    std::fputs("usage: morvel-html dump FILE\n"
               "       morvel-html render FILE WIDTH OUT.png\n",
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
