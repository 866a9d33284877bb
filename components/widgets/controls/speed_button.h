#pragma once
// A push button without a frame of its own look: glyph and caption, flat and
// grouped modes, a drop-down menu and auto-repeat. It draws itself (frames,
// glyph states, caption, drop-down mark) and leaves press tracking, clicks
// and accelerators to the tool button it is made on.

#include "components/widgets/controls/glyph_cache.h"
#include "components/widgets/controls/speed_button_layout.h"

#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace morvel {

enum class TMvDropDownMenuPos { dmpBottom, dmpRight };
enum class TMvMenuAlignment { paLeft, paRight, paCenter };
enum class TMvButtonStyle { bsAutoDetect, bsWin31, bsNew };

class TMvxSpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit TMvxSpeedButton(QWidget* parent = nullptr);
    ~TMvxSpeedButton() override;

    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allow);
    bool AllowTimer() const { return autoRepeat(); }
    void SetAllowTimer(bool allow);
    int InitPause() const { return autoRepeatDelay(); }
    void SetInitPause(int ms) { setAutoRepeatDelay(ms); }
    int RepeatInterval() const { return autoRepeatInterval(); }
    void SetRepeatInterval(int ms) { setAutoRepeatInterval(ms); }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int index);
    bool Down() const { return groupIndex_ != 0 && isChecked(); }
    void SetDown(bool down);
    QMenu* DropDownMenu() const { return dropDownMenu_; }
    void SetDropDownMenu(QMenu* menu);
    TMvDropDownMenuPos MenuPosition = TMvDropDownMenuPos::dmpBottom;
    TMvMenuAlignment MenuAlignment = TMvMenuAlignment::paLeft;
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    QImage Glyph() const { return glyph_.Glyph(); }
    void SetGlyph(const QImage& glyph) { glyph_.SetGlyph(glyph); }
    int NumGlyphs() const { return glyph_.NumGlyphs(); }
    void SetNumGlyphs(int count) { glyph_.SetNumGlyphs(count); }
    bool GrayedInactive() const { return grayedInactive_; }
    void SetGrayedInactive(bool grayed);
    TMvButtonLayout Layout() const { return layout_; }
    void SetLayout(TMvButtonLayout layout);
    int Margin() const { return margin_; }
    void SetMargin(int margin);
    int Spacing() const { return spacing_; }
    void SetSpacing(int spacing);
    bool MarkDropDown() const { return markDropDown_; }
    void SetMarkDropDown(bool mark);
    int ModalResult = 0;
    TMvButtonStyle Style() const { return style_; }
    void SetStyle(TMvButtonStyle style);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    bool WordWrap() const { return glyph_.WordWrap; }
    void SetWordWrap(bool wrap);
    // Follows an action: its check state (grouped buttons) and, while the
    // button has no glyph, its icon.
    void SetAction(QAction* action);

    // The state the button would paint now (TMvButtonState).
    int State() const;
    bool MouseInside() const { return mouseInside_; }
    bool MenuTracking() const { return menuTracking_; }
    TMvButtonGlyph& ButtonGlyph() { return glyph_; }
    // Where the drop-down menu opens, in button coordinates, for a menu of
    // MenuWidth.
    QPoint DropDownPoint(int menuWidth) const;

    // Draws glyph and caption for State into Painter inside Rect.
    virtual void DrawButtonGlyph(QPainter& painter, const QRect& rect, int state, bool dropDownMark);

signals:
    void MouseEnter();
    void MouseLeave();
    void DblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void nextCheckState() override;

private:
    void drawFrame(QPainter& painter, QRect& rect, bool down) const;
    void drawMark(QPainter& painter, const QPoint& at, bool enabled) const;
    void broadcastGroup();
    void groupMessage(TMvxSpeedButton* sender);
    void applyModalResult();
    void popDropDown();

    TMvButtonGlyph glyph_;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
    bool allowAllUp_ = false;
    int groupIndex_ = 0;
    QPointer<QMenu> dropDownMenu_;
    bool flat_ = false;
    bool grayedInactive_ = true;
    TMvButtonLayout layout_ = TMvButtonLayout::blGlyphTop;
    int margin_ = -1;
    int spacing_ = 1;
    bool markDropDown_ = true;
    TMvButtonStyle style_ = TMvButtonStyle::bsAutoDetect;
    bool transparent_ = false;
    bool mouseInside_ = false;
    bool menuTracking_ = false;
    QPointer<QAction> action_;
};

} // namespace morvel
