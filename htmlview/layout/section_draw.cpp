// Painting of a text section: list markers, text with selection and caret,
// images and form controls.
#include "htmlview/layout/section.h"

#include "htmlview/layout/block_sections.h"
#include "htmlview/layout/document.h"

#include <algorithm>

namespace morvel::htmlview {

namespace {

// clang-format off
// Bullet colours by list level; deeper levels get a black ring.
constexpr TColor BulletColors[] = {clRed, clNavy, clMaroon, clRed, clNavy, clMaroon};
// clang-format on

bool IsLightBackground(TColor background)
{
    const TColor rgb = ColorToRGB(background);
    return rgb == ColorToRGB(clBtnFace) || rgb == clWhite || rgb == clSilver;
}

} // namespace

// Records YValue even when the section is skipped, then paints only the lines that reach into the
// band aRect. It always returns y + SectionHeight, so a caller can stack sections whether or not
// they were painted.
int TSection::Draw(TCanvas& canvas, const QRect& aRect, IndentManager& imgr, int x, int y)
{
    YValue = y;
    const int yOff = Document->YOff;
    const int bandTop = aRect.y();
    const int bandBottom = aRect.y() + aRect.height();
    // The test is made in screen coordinates (y - yOff) against DrawHeight, which can exceed
    // SectionHeight when floats hang below the text. Example: y 500, DrawHeight 120, yOff 400 and
    // a band of 0..200 give 220 and 100, so the section is drawn.
    if (Len() == 0 || y + DrawHeight - yOff < bandTop || y - yOff >= bandBottom)
        return y + SectionHeight;

    // Selection bounds become offsets into Buff. They may be negative or past Len(); the
    // comparisons below work either way.
    const int selStart = Document->SelB - StartCurs;
    const int selEnd = Document->SelE - StartCurs;
    // The list marker goes beside the first line that holds text. Clear-spacer lines made by
    // LayOut have Ln 0.
    const auto firstText = std::find_if(Lines.begin(), Lines.end(), [](const LineRec& line) { return line.Ln > 0; });
    int lineY = y;
    for (auto line = Lines.begin(); line != Lines.end(); ++line) {
        const int lineTop = lineY;
        // lineY moves on before the skip test, so skipped lines still push later lines down.
        lineY += line->FullHeight();
        if (line->Ln == 0 || lineTop + line->DrawHeight - yOff < bandTop || lineTop - yOff >= bandBottom)
            continue;
        const int textBottom = lineTop + line->SpaceBefore + line->LineHt;
        const int baseline = textBottom - line->Descent;
        // Kept in document coordinates (without yOff) for the hit tests LinkAtPoint and
        // CharPosAtPoint, which measure x from LineDrawX.
        line->LineDrawX = x + line->LineIndent;
        line->LineDrawY = lineTop + line->SpaceBefore;
        if (line == firstText)
            DrawListMarker(canvas, *line, x, baseline);
        // Only sections that do not wrap are clipped, to imgr.ClipWidth, so an over-wide unwrapped
        // line stops there. Save and Restore must stay paired.
        const bool clip = !WrapsLines() && imgr.ClipWidth > 0;
        if (clip) {
            canvas.Save();
            canvas.IntersectClip(QRect(x, lineTop - yOff, imgr.ClipWidth, line->FullHeight()));
        }
        DrawLineContent(canvas, *line, x, lineTop, baseline, selStart, selEnd);
        if (clip)
            canvas.Restore();
    }
    return y + SectionHeight;
}

void TSection::DrawListMarker(TCanvas& canvas, const LineRec& line, int x, int baseline)
{
    TViewerHost& host = Document->Host();
    const int yOff = Document->YOff;
    if (ListType == ltOrdered) {
        const std::string marker = OrderedListMarker(ListNumber, NumberStyle);
        const TFontSpec font = BaseFont.Spec();
        const int width = host.TextWidth(font, marker);
        // The number is right-aligned to end 5 pixels left of the first-line text. Example:
        // FirstLineX 40 and a marker 12 wide start the text at x + 23.
        host.DrawText(canvas, font, BaseFont.Color, x + FirstLineX - 5 - width, baseline - yOff, marker,
                      TTextDirection::LeftToRight, false, 0);
    } else if (ListType == ltUnordered && !Plain) {
        const int centreX = x + FirstLineX - 8;
        // baseline + Descent is the text bottom; going up half of LineHt centres the 4x4 bullet on
        // the text, 8 pixels left of the first-line text.
        const int centreY = baseline + line.Descent - line.LineHt / 2 - yOff;
        const QRect box(centreX - 2, centreY - 2, 4, 4);
        // On a background that is not light, the bullet is an unfilled ring in the font colour. On
        // a light one, levels 0 to 5 get a filled colour from BulletColors and deeper levels a
        // black ring.
        if (!IsLightBackground(Document->Background()))
            canvas.Ellipse(box, Document->FontColor, false);
        else if (ListLevel < int(std::size(BulletColors)))
            canvas.Ellipse(box, BulletColors[ListLevel], true);
        else
            canvas.Ellipse(box, clBlack, false);
    }
}

void TSection::DrawLineContent(TCanvas& canvas, const LineRec& line, int x, int lineTop, int baseline, int selStart,
                               int selEnd)
{
    TViewerHost& host = Document->Host();
    const int yOff = Document->YOff;
    const int textBottom = baseline + line.Descent;
    const int lineX = x + line.LineIndent;
    // Pieces come in visual order. Each covers Buff from Start to End and sits piece.X pixels
    // right of the line indent; an image or control is a single character.
    for (const TLinePiece& piece : VisualPieces(line, selStart, selEnd)) {
        const int pos = piece.Start;
        const int drawX = lineX + piece.X;
        const char c = Buff[size_t(pos)];
        if (c == ImgPan || c == ImgNoBr) {
            if (TImageObj* image = SectionImages.FindImage(pos)) {
                const TFontObj* font = SectionFonts.GetFontAt(pos);
                // A float is drawn where LayOut placed it (Indent across, FloatYOffset below the
                // section top), not at the piece's x.
                if (image->IsFloat()) {
                    image->Draw(canvas, x + image->Indent, YValue + image->FloatYOffset + image->VSpace, font);
                } else {
                    const int height = image->ImageHeight;
                    // By default the image bottom sits on the baseline. aTop puts it at the line
                    // top, and aMiddle centres it on the middle of the font's line height.
                    int top = baseline - height;
                    if (image->ObjAlign == aTop)
                        top = lineTop;
                    else if (image->ObjAlign == aMiddle)
                        top = baseline + font->tmDescent() - font->tmHeight() / 2 - height / 2;
                    image->Draw(canvas, drawX + image->HSpace, top, font);
                }
            }
            continue;
        }
        if (c == FmCtl || c == FmCtlNoBr) {
            TFormControlObj* control = FormControls.FindControl(pos);
            // A windowed control is moved into place rather than painted. A radio control's panel
            // takes its cell's background when the cell has one, else the document's.
            if (control != nullptr && control->HasWindowedControl()) {
                const int height = control->Height();
                const int top = control->OnBaseline ? baseline - height : textBottom - height;
                control->ShowAt(drawX, top - yOff);
                control->Shown = true;
                if (control->Kind() == fcRadio) {
                    const TCell* cell = control->MyCell;
                    control->SetPanelColor(cell != nullptr && cell->BkGnd ? cell->BkColor : Document->Background());
                }
            }
            continue;
        }

        const TFontObj& font = *SectionFonts.GetFontAt(pos);
        const TMyFont& myFont = font.TheFont();
        const bool selected = pos >= selStart && pos < selEnd;
        // pos == selStart without being selected means the selection is empty and starts at this
        // piece. The 1-pixel caret then goes at the piece's left edge, or its right edge for
        // right-to-left text.
        if (Document->ShowDummyCaret && pos == selStart && !selected) {
            const int caretX = piece.RightToLeft() ? drawX + piece.Width : drawX;
            canvas.FillRect(QRect(caretX, textBottom - font.LineHeight() - yOff, 1, font.LineHeight()), myFont.Color);
        }
        std::string text = Buff.substr(size_t(pos), size_t(piece.End - pos));
        // In UTF-8 text the byte is part of characters; the host draws
        // U+00A0 blank there.
        if (myFont.Charset != UTF8_CHARSET)
            std::replace(text.begin(), text.end(), NbspCh, ' ');
        // Superscript lifts the baseline by a third of the line height and subscript lowers it by
        // half the descent plus one. Example: line height 18 gives -6; descent 4 gives +3.
        int scriptOffset = 0;
        if (font.SScript == ssSuperscript)
            scriptOffset = -(font.LineHeight() / 3);
        else if (font.SScript == ssSubscript)
            scriptOffset = font.tmDescent() / 2 + 1;
        // Selected text is drawn in the background colour, and the host also gets the selected
        // flag and the font colour.
        const TColor textColor = selected ? Document->Background() : myFont.Color;
        host.DrawText(canvas, myFont.Spec(), textColor, drawX - font.tmOverhang() / 2, baseline + scriptOffset - yOff,
                      text, piece.RightToLeft() ? TTextDirection::RightToLeft : TTextDirection::LeftToRight, selected,
                      myFont.Color);
    }
}

} // namespace morvel::htmlview
