/*
 * Gives every stream item saving to and loading from a named file on top of its stream methods,
 * and forwards its warnings to the owning picture.
 */
#include "imaging/gif/gif_item.h"

#include "imaging/gif/gif_picture.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace morvel::gifcodec {

void TGIFItem::ReportWarning(GIFMessage message)
{
    // Items without an owning picture drop their warnings.
    if (image_)
        image_->ReportWarning(this, message);
}

void TGIFItem::WriteToFile(const QString& fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so if
    // SaveToStream throws, the target stays untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot create " + fileName.toStdString() + ": " + file.errorString().toStdString());
    SaveToStream(file);
    if (!file.commit())
        throw std::runtime_error("Cannot write " + fileName.toStdString() + ": " + file.errorString().toStdString());
}

void TGIFItem::ReadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open " + fileName.toStdString() + ": " + file.errorString().toStdString());
    LoadFromStream(file);
}

} // namespace morvel::gifcodec
