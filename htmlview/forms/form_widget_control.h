// The part every windowed form control shares: its state lives in the
// object, and the Qt widget that shows it is made on the GUI thread the
// first time the control is placed on the paint panel (never on the parse
// thread, and never when there is no panel). Sizes come from the host's
// font metrics, so layout needs no widget.
#pragma once

#include "htmlview/base/attributes.h"
#include "htmlview/layout/form_control_base.h"
#include "htmlview/layout/viewer_host.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <string>

class QWidget;

namespace morvel::htmlview {

// Sizes of form controls never exceed this, whatever SIZE, ROWS or COLS say.
constexpr int MaxControlExtent = 32767;

// Reads NAME, VALUE and ONCLICK and ties the control to its form.
void InitFormControl(TFormControlObj& control, TSectionList* document, ThtmlForm* form,
                     const TAttributeList& attributes);
// OnObjectClick of the viewer, when it has a handler.
void RaiseObjectClick(TFormControlObj& control);

class TWidgetFormControlObj : public TFormControlObj {
public:
    TWidgetFormControlObj(TSectionList* document, ThtmlForm* form, const TAttributeList& attributes);
    ~TWidgetFormControlObj() override;

    // Null until the control was first placed.
    QWidget* GetControl() override;
    void SizeControl() override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void ShowAt(int x, int y) override;
    void Hide() override;
    void MoveOffScreen() override;
    bool HasFocus() const override;

    // The placed widget (a radio button's panel); null until first placed.
    QWidget* Widget() const;

protected:
    // Makes the widget showing the current state, a child of parent.
    virtual QWidget* CreateWidget(QWidget* parent) = 0;
    // The widget that takes the focus.
    virtual QWidget* FocusWidget() const;
    // Sets width_ and height_ (SizeControl).
    virtual void Measure() = 0;

    // Focus changes (and, with clicks, mouse clicks) of a widget reach the
    // document and the viewer.
    void WatchWidget(QWidget* widget, bool clicks);
    // Runs fn only while this control exists: a host handler may free the
    // document (and so this control) from inside a widget's signal.
    template <class Fn>
    auto Guarded(Fn fn)
    {
        return [alive = std::weak_ptr<int>(alive_), fn]() mutable {
            if (!alive.expired())
                fn();
        };
    }
    std::weak_ptr<int> Token() const { return alive_; }

    // The font of text controls: the document's pre-formatted font at 10
    // points; captions use the viewer's control font.
    TFontSpec TextFont() const;
    static TFontSpec CaptionFont();
    int CharWidth(const TFontSpec& font) const;  // width of "A"
    int CharHeight(const TFontSpec& font) const; // height of "A"
    // Text of the page (bytes in the document's charset) and of widgets.
    QString ToWidgetText(const std::string& text) const;
    std::string FromWidgetText(const QString& text) const;

    int width_ = 0;
    int height_ = 0;

private:
    bool EnsureWidget();
    void Entered();

    QPointer<QWidget> widget_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// a * b + c clamped to 0..MaxControlExtent.
int ControlExtent(long long a, long long b, long long c);

} // namespace morvel::htmlview
