#include "components/widgets/rich_edit/text_addresses.h"

#include <QRegularExpression>

namespace morvel {

std::vector<TTextAddress> FindTextAddresses(QStringView line)
{
    static const QRegularExpression address(
        QStringLiteral(R"(\b(?:(?:https?|ftp|file|news|nntp|gopher|telnet)://|mailto:|www\.)[^\s<>"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<TTextAddress> found;
    // A line without any of these holds no address: most lines of a big
    // text are passed over without the expression.
    if (!line.contains(QLatin1String("://")) && !line.contains(QLatin1String("mailto:"), Qt::CaseInsensitive) &&
        !line.contains(QLatin1String("www."), Qt::CaseInsensitive))
        return found;
    for (auto match = address.globalMatch(line); match.hasNext();) {
        const QRegularExpressionMatch one = match.next();
        qsizetype length = one.capturedLength();
        while (length > 0 && QStringLiteral(".,;:!?)'").contains(line[one.capturedStart() + length - 1]))
            --length;
        found.push_back({one.capturedStart(), length});
    }
    return found;
}

} // namespace morvel
