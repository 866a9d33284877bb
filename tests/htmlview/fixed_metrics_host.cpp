/*
 * Builds inputs for the layout tests: a token whose characters get consecutive source positions
 * from first, an attribute list whose numbers come from each text's leading integer, and an
 * in-memory BMP of one flat colour.
 */
#include "fixed_metrics_host.h"

namespace morvel::htmlview::testing {

TokenObj MakeToken(const std::string& text, int first)
{
    TokenObj token;
    for (size_t i = 0; i < text.size(); ++i)
        token.AddChar(text[i], first + int(i));
    return token;
}

} // namespace morvel::htmlview::testing

#include <QBuffer>
#include <QImage>

namespace morvel::htmlview::testing {

TAttributeList MakeAttributes(std::initializer_list<std::pair<TAttrSymbol, std::string>> attributes)
{
    TAttributeList list;
    for (const auto& [symbol, text] : attributes) {
        int number = 0;
        try {
            // Text with no leading integer, such as "red", or one out of range makes std::stoi
            // throw; the number then stays 0, and the text is still kept.
            number = std::stoi(text);
        } catch (...) {}
        list.Add(std::make_unique<TAttribute>(TAttribute{symbol, number, text}));
    }
    return list;
}

QByteArray MakeBmp(int width, int height, QRgb color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // The image is encoded as BMP through a QBuffer straight into the returned byte array.
    image.save(&buffer, "BMP");
    return data;
}

} // namespace morvel::htmlview::testing
