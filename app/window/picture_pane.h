#pragma once
// The image pane's widgets: a scroll area whose canvas holds the picture,
// and the three name labels over the part of it in sight. It fits the
// core's shown picture to its room as the zoom options say; the window
// tells it which of its bars show and takes the size and texts it asks for.

#include "app/core/image_zoom.h"
#include "crypto/secure_buffer.h"

#include <QScrollArea>
#include <QSize>

#include <array>
#include <functional>
#include <string>

class QLabel;

namespace morvel {

class TShownPicture;
class TViewingCore;

// What the window around the pane says about its bars for a fit.
struct TPaneFrame {
    bool statusVisible = false;
    bool fullScreen = false;
};

class TPicturePane : public QScrollArea {
    Q_OBJECT
public:
    TPicturePane(TViewingCore& core, std::function<TPaneFrame()> frame, QWidget* parent);

    TShownPicture& Picture() const;
    QLabel* Image1() const { return image1_; }
    // Previous, current, next.
    QLabel* NameLabel(int index) const { return nameLabels_[static_cast<std::size_t>(index)]; }
    // The picture label shows (though the pane may not).
    bool ShowsImage() const;

    // Shows the picture in Bytes at its own size, read by the reader for
    // Extension; false when they hold none (the picture before stays).
    bool Show(const SecureBuffer& bytes, const std::string& plainName, const std::string& extension);
    void HideImage();
    // The pane keeps nothing of the picture it showed.
    void Clear();

    // Zooms and places the picture as the options say, when the current
    // file is a picture.
    void Fit();
    void UpdateNameLabels(const std::string& previous, const std::string& current, const std::string& next);
    // Scroll bars only where the picture is not fitted to the pane.
    void ApplyScrollBarPolicy();
    // Mouse moves over the picture and the canvas go to Filter as well.
    void WatchMouse(QObject* filter);

signals:
    // AutoSize: the window takes the size that gives the pane Area.
    void AreaWanted(QSize area);
    // The info item's caption and status panel 1 for the picture shown.
    void Described(const QString& info, const QString& status);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool showsPicture() const;
    void fit();
    void place(int left, int top);
    void showZoomed();
    void frameChanged();
    // The labels again, with the names they show, after the room changed.
    void refreshNameLabels();

    TViewingCore& core_;
    std::function<TPaneFrame()> frame_;
    QWidget* canvas_ = nullptr;
    QLabel* image1_ = nullptr;
    std::array<QLabel*, 3> nameLabels_{};
    bool fitting_ = false;
    // The picture shown is scaled to the pane.
    bool fitted_ = false;
    // The window's frame and bars around the pane at the last fit.
    QSize fittedDecoration_;
};

} // namespace morvel
