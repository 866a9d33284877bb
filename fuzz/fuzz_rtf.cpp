// The RTF reader on any bytes: read into a document, lay it out, write it as
// RTF and read that again (the text must stay); then load the same bytes into
// the text pane and walk its lines as the viewer does when it drops empty
// lines. Malformed input may show anything, never crash.

#include "components/widgets/rich_edit/rich_edit.h"
#include "components/widgets/rtf/rtf_reader.h"
#include "components/widgets/rtf/rtf_writer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

struct Host {
    Host()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int argc = 1;
    char name[9] = "fuzz_rtf";
    char* argv[2] = {name, nullptr};
    QApplication application{argc, argv};
    morvel::TMvxRichEdit edit;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept for the life of the process: unloading Qt's plugins at exit trips
    // the leak checker.
    static Host& host = *new Host;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    QTextDocument document;
    if (morvel::ReadRtf(input, document)) {
        document.setTextWidth(400);
        static_cast<void>(document.documentLayout()->documentSize());
        // Written and read again, the document keeps its text.
        QTextDocument again;
        if (!morvel::ReadRtf(morvel::WriteRtf(document), again) || again.toPlainText() != document.toPlainText())
            std::abort();
    }

    morvel::TMvRichEditStrings& lines = host.edit.Lines();
    lines.LoadFromStream(input, true);
    for (int i = 0; i < lines.Count(); ++i)
        if (lines[i].isEmpty())
            lines.Delete(i);
    static_cast<void>(host.edit.CaretPos());
    return 0;
}
