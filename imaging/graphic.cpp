/*
 * File, clipboard and notification plumbing shared by every picture class; the format work itself
 * is left to the stream and image virtuals.
 */
#include "imaging/graphic.h"

#include <QFile>
#include <QMimeData>
#include <QSaveFile>
#include <stdexcept>

#include "imaging/graphic_errors.h"

namespace morvel {

void TGraphic::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    // The exception carries Qt's own reason for the failure.
    if (!file.open(QIODevice::ReadOnly))
        throw EGraphicError("Cannot open " + fileName.toStdString() + ": " + file.errorString().toStdString());
    LoadFromStream(file);
}

void TGraphic::SaveToFile(const QString& fileName)
{
    // QSaveFile leaves fileName untouched until commit, and if SaveToStream throws, the unfinished
    // temporary file is discarded.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EGraphicError("Cannot create " + fileName.toStdString() + ": " + file.errorString().toStdString());
    SaveToStream(file);
    if (!file.commit())
        throw EGraphicError("Cannot write " + fileName.toStdString() + ": " + file.errorString().toStdString());
}

void TGraphic::SaveToClipboardFormat(QMimeData& data)
{
    // An empty picture leaves data unchanged.
    if (!Empty())
        data.setImageData(ToImage());
}

void TGraphic::LoadFromClipboardFormat(const QMimeData& data)
{
    if (!data.hasImage())
        throw EInvalidGraphic("Unsupported clipboard format");
    AssignImage(qvariant_cast<QImage>(data.imageData()));
}

void TGraphic::Changed()
{
    // Both notifiers do nothing when no handler is set.
    if (OnChange)
        OnChange();
}

void TGraphic::Progress(TProgressStage stage, int percent, const QString& message)
{
    if (OnProgress)
        OnProgress(stage, percent, message);
}

} // namespace morvel
