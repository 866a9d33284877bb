#include "components/widgets/encoding/plain_text_load.h"

#include "components/widgets/encoding/ansi_codepage.h"

#include <QStringDecoder>

#include <string>

namespace morvel {

QString DecodePlainText(std::string_view bytes)
{
    std::string kept;
    kept.reserve(bytes.size());
    for (std::size_t start = 0; start < bytes.size(); start += kPlainTextPiece) {
        const std::string_view piece = bytes.substr(start, kPlainTextPiece);
        kept.append(piece.substr(0, piece.find('\0')));
    }
    // Line ends are joined over the whole text, so a CR LF split between two
    // pieces stays one line end and a lone CR at a piece's end still is one.
    const std::optional<QString> utf8 = DecodeValidUtf8(kept);
    QString text = utf8 ? *utf8 : FromWindows1252(kept);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

std::optional<QString> DecodeValidUtf8(std::string_view bytes)
{
    // Stateless: a sequence cut off at the end is an error, not pending.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace morvel
