#include "app/dialogs/whats_new_dialog.h"

#include "app/core/program_folder.h"
#include "components/widgets/encoding/ansi_codepage.h"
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
    FormCreate();
}

void TWhatsNew::FormCreate()
{
    std::ifstream in(ProgramFolder() + "whatsnew.txt", std::ios::binary);
    if (!in)
        return;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Memo1->setPlainText(FromWindows1252(bytes));
}

void TWhatsNew::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterOnScreen(this);
}

} // namespace morvel
