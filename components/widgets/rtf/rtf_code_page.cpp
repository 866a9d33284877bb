/*
 * Holds the code page in force and, for any page but 1252, a Qt decoder for it; Select swaps that
 * decoder, and Decode turns a run of bytes through it or through the 1252 table.
 */
#include "components/widgets/rtf/rtf_code_page.h"

#include "components/widgets/encoding/ansi_codepage.h"

#include <QByteArray>

namespace morvel {

void RtfCodePage::Select(int codePage)
{
    if (codePage == number_)
        return;
    decoder_.reset();
    // Reset first, so a page Qt knows by neither name leaves 1252 in force.
    number_ = kWindows1252;
    if (codePage == kWindows1252)
        return;
    for (const QByteArray& name : {"windows-" + QByteArray::number(codePage), "cp" + QByteArray::number(codePage)}) {
        auto decoder = std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
        if (decoder->isValid()) {
            decoder_ = std::move(decoder);
            number_ = codePage;
            return;
        }
    }
}

QString RtfCodePage::Decode(std::string_view bytes)
{
    if (!decoder_)
        return FromWindows1252(bytes);
    return decoder_->decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

} // namespace morvel
