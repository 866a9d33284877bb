#pragma once
// A picture of the picture container: loaded and saved by stream, drawn on
// a canvas, copied to and taken from bitmaps. Each format is one class.

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>
#include <exception>
#include <functional>

class QIODevice;
class QMimeData;
class QPainter;

namespace morvel {

enum class TProgressStage { Starting, Running, Ending };

// Thrown by a progress handler to abandon the operation silently.
struct EGraphicAbort : std::exception {
    const char* what() const noexcept override { return "Operation aborted"; }
};

class TGraphic {
public:
    virtual ~TGraphic() = default;

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;

    virtual void LoadFromStream(QIODevice& stream) = 0;
    virtual void SaveToStream(QIODevice& stream) = 0;
    void LoadFromFile(const QString& fileName);
    // Writes under a temporary name and renames it over fileName when done.
    void SaveToFile(const QString& fileName);

    virtual void Draw(QPainter& canvas, const QRect& rect) = 0;
    // What a bitmap receives when the picture is assigned to it.
    virtual QImage ToImage() = 0;
    // Takes a bitmap's content.
    virtual void AssignImage(const QImage& image) = 0;
    virtual QList<QRgb> Palette() { return {}; }
    virtual void SetPalette(const QList<QRgb>&) {}

    virtual void SaveToClipboardFormat(QMimeData& data);
    virtual void LoadFromClipboardFormat(const QMimeData& data);

    // Fired when the picture's appearance changed (also from animation).
    std::function<void()> OnChange;
    std::function<void(TProgressStage stage, int percent, const QString& message)> OnProgress;

protected:
    void Changed();
    void Progress(TProgressStage stage, int percent, const QString& message);
};

} // namespace morvel
