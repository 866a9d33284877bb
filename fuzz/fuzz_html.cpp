// Parses a page (as HTML and as plain text), lays it out and draws it. No
// image is read from disk: every image request is answered with none.
#include "htmlview/layout/document.h"
#include "htmlview/layout/document_dump.h"
#include "htmlview/parse/html_parser.h"
#include "htmlview/widget/qt_text_host.h"
#include "htmlview/widget/qt_canvas.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace morvel::htmlview;

namespace {

// Pictures are asked for and never had, so no file is read.
class TNoImagesHost : public TQtTextHost, public TViewerEvents {
public:
    TViewerEvents& Events() override { return *this; }
    bool Handles(TViewerEvent event) const override { return event == veImageRequest; }
};

void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "fuzz_html";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

void LayOutAndDraw(TSectionList& document)
{
    int maxWidth = 0;
    const int height = document.LayOut(600, maxWidth);
    if (height < 0)
        __builtin_trap();
    QImage target(320, 240, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    TQtCanvas canvas(painter);
    for (int top : {0, height / 2}) {
        document.SetYOffset(top);
        document.Draw(canvas, QRect(0, 0, 320, 240), 6000, 10);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureApplication();
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool plain : {false, true}) {
        TNoImagesHost host;
        TSectionList document(host);
        TPageParser parser;
        TAnchorList anchors;
        TStringSource source(text);
        if (plain)
            parser.ParsePlainText(document, anchors, source);
        else
            parser.ParseHtml(document, anchors, source, nullptr);
        DumpDocument(document);
        LayOutAndDraw(document);
    }
    return 0;
}
