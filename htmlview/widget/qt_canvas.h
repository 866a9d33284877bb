// The document's canvas over a QPainter.
#pragma once

#include "htmlview/base/canvas.h"

class QPainter;

namespace morvel::htmlview {

class TQtCanvas final : public TCanvas {
public:
    explicit TQtCanvas(QPainter& painter) : painter_(painter) {}

    // The painter behind a canvas the Qt host draws on; the Qt host is
    // only ever handed Qt canvases.
    static QPainter& PainterOf(TCanvas& canvas) { return static_cast<TQtCanvas&>(canvas).painter_; }

    void Save() override;
    void Restore() override;
    void IntersectClip(const QRect& rect) override;
    bool Monochrome() const override;
    void FillRect(const QRect& rect, TColor color) override;
    void FrameRect(const QRect& rect, TColor color) override;
    void Line(int x1, int y1, int x2, int y2, TColor color) override;
    void Ellipse(const QRect& rect, TColor color, bool filled) override;
    void DrawImage(const QRect& target, const QImage& image, const QRect& source) override;

private:
    QPainter& painter_;
};

} // namespace morvel::htmlview
