/*
 * Builds a read-only tool window whose plain-text box shows whatsnew.txt from the program folder,
 * decoded as Windows-1252. When the file cannot be opened, the box shows a message naming the file
 * instead. The window centres itself on the screen each time it is shown.
 */
#include "app/dialogs/whats_new_dialog.h"

#include "app/core/program_folder.h"
#include "components/widgets/encoding/ansi_codepage.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "components/widgets/drawing/draw_routines.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>

namespace morvel {

TWhatsNew::TWhatsNew(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WhatsNew"));
    setWindowTitle(QStringLiteral("What's new?"));
    setWindowFlag(Qt::Tool);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    resize(434, 506);
    // The text is loaded at once during construction. FormCreate joins the folder and the file
    // name with nothing in between, so the folder must end with '/'.
    FormCreate(ProgramFolder());
}

void TWhatsNew::FormCreate(const std::string& folder)
{
    const std::string name = folder + "whatsnew.txt";
    std::ifstream in(name, std::ios::binary);
    // An empty window would look like a fault of its own.
    if (!in.is_open()) {
        Memo1->setPlainText(
            QStringLiteral("The notes of this version cannot be shown: %1 is missing or cannot be read.")
                .arg(ToQtFileName(name)));
        return;
    }
    // Reads the whole file in binary mode, so every byte and line ending reaches the decoder
    // unchanged.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Memo1->setPlainText(FromWindows1252(bytes));
}

void TWhatsNew::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base class has handled the event, and on every show, not just the first.
    CenterOnScreen(this);
}

} // namespace morvel
