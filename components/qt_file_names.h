#pragma once
// File names are bytes on Linux; Qt shows them as text. One conversion each
// way, the file system's own.

#include <QFile>
#include <QString>

#include <string>

namespace morvel {

inline QString ToQtFileName(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

inline std::string FromQtFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}

} // namespace morvel
