#pragma once
// The form extension's options, grouped as the extension shows them:
// Appearance (title, icon, cover, outline, full screen), Placement (edges,
// staying on top, moving), Resize (borders, ratio, limits), FormSaver (size
// and position kept in the program's INI file) and TrayIcon.

#include "components/base/form_geometry.h"
#include "components/widgets/form_ex/form_cover.h"

#include <QIcon>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <string>
#include <vector>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace morvel {

class TFormEx;

enum class TFormTopMostStyle { ftmsDefault, ftmsWhenAcceptFiles, ftmsAlways };
enum class TFormMoveableStyle { fmsDefault, fmsNever, fmsAlways };
enum class TScrollDirection { dLeft, dRight };

// The form's title runs round, one character a tick.
class TCaptionScroll {
public:
    explicit TCaptionScroll(QWidget& form);

    // The form's title when the extension was made, until set.
    QString Caption() const { return caption_; }
    // An empty title becomes the caption; the run starts again from its start.
    void SetCaption(const QString& caption);
    TScrollDirection Direction = TScrollDirection::dLeft;
    bool IsMainWindow = false; // the application's name runs too
    QString Space = QStringLiteral("     ");
    // On shows the caption and starts the run; off puts back the titles
    // there were when the extension was made.
    bool Enabled() const { return timer_.isActive(); }
    void SetEnabled(bool enabled);
    int Interval() const { return timer_.interval(); } // milliseconds
    void SetInterval(int milliseconds);
    // One tick.
    void Step();

private:
    QWidget& form_;
    QString caption_;
    QTimer timer_;
    int position_ = 1;
    QString savedTitle_;
    QString savedApplicationName_;
};

// The form's icon runs through Icons, one every Delay milliseconds.
class TAnimatedIcon {
public:
    explicit TAnimatedIcon(QWidget& form);

    bool Enabled() const { return timer_.isActive(); }
    void SetEnabled(bool enabled);
    const std::vector<QIcon>& Icons() const { return icons_; }
    void SetIcons(std::vector<QIcon> icons);
    int Delay() const { return timer_.interval(); }
    void SetDelay(int milliseconds);
    // One tick: the next icon becomes the form's.
    void Step();

private:
    QWidget& form_;
    std::vector<QIcon> icons_;
    QTimer timer_;
    int index_ = 0;
};

class TAppearance {
public:
    explicit TAppearance(QWidget& form);

    TAnimatedIcon& AnimatedIcon() { return animatedIcon_; }
    // The painted background under the form's own painting.
    const TCover& Cover() const { return cover_; }
    void SetCover(const TCover& cover);
    // Off asks the window system for a window without title bar and frame;
    // on gives them back. The window manager decides what it draws.
    bool ShowTitleBar() const { return showTitleBar_; }
    void SetShowTitleBar(bool show);
    bool AcceptFiles() const { return acceptFiles_; }
    void SetAcceptFiles(bool accept);
    // The window's outline: lines "x,y", each the point (x + 1, y + 1) of
    // a polygon filled by the winding rule; no lines: the whole window.
    // Lines that are not two integers are skipped.
    const QStringList& Shape() const { return shape_; }
    void SetShape(const QStringList& lines);
    // An image file (PNG, XPM, ...) shown as the form's cursor; empty: the
    // default cursor. A file that does not load leaves the default.
    QString Cursor() const { return cursorFile_; }
    void SetCursor(const QString& fileName);
    // On: remembers the window's flags, geometry and state and covers the
    // screen. Off: puts all of them back exactly. Setting the current value
    // does nothing.
    bool FullScreen() const { return fullScreen_; }
    void SetFullScreen(bool on);
    TCaptionScroll& CaptionScroll() { return captionScroll_; }
    // A minimized form stays minimized when restored.
    bool AlwaysMinimize = false;

private:
    friend class TFormEx;

    QWidget& form_;
    TAnimatedIcon animatedIcon_;
    TCover cover_;
    QImage coverBitmap_;
    bool showTitleBar_ = true;
    bool acceptFiles_ = false;
    QStringList shape_;
    QString cursorFile_;
    bool fullScreen_ = false;
    Qt::WindowFlags savedFlags_;
    QRect savedGeometry_;
    Qt::WindowStates savedState_;
    TCaptionScroll captionScroll_;
};

class TPlacement {
public:
    explicit TPlacement(QWidget& form) : form_(form) {}

    // Edge snapping after a move.
    TMargin Margin;
    TFormTopMostStyle TopMost() const { return topMost_; }
    void SetTopMost(TFormTopMostStyle style);
    bool AlwaysOnScreen = false;
    // fmsAlways: the bare client area drags the window; fmsNever: the
    // window keeps its place.
    TFormMoveableStyle Moveable() const { return moveable_; }
    void SetMoveable(TFormMoveableStyle moveable);

private:
    friend class TFormEx;

    QWidget& form_;
    TFormTopMostStyle topMost_ = TFormTopMostStyle::ftmsDefault;
    TFormMoveableStyle moveable_ = TFormMoveableStyle::fmsDefault;
    QPoint fixedPosition_; // where an unmoveable form stays
};

class TResize {
public:
    explicit TResize(QWidget& form);

    bool Enabled = false;
    // Held after every resize while enabled; the form's size at first.
    TRatio Ratio;
    int BorderWidth = 2; // the band along the client edges that resizes
    // 0: no limit. Limits apply at once.
    int MaxWidth() const { return maxWidth_; }
    int MaxHeight() const { return maxHeight_; }
    int MinWidth() const { return minWidth_; }
    int MinHeight() const { return minHeight_; }
    void SetMaxWidth(int width);
    void SetMaxHeight(int height);
    void SetMinWidth(int width);
    void SetMinHeight(int height);

private:
    void applyLimits();

    QWidget& form_;
    int maxWidth_ = 0;
    int maxHeight_ = 0;
    int minWidth_ = 0;
    int minHeight_ = 0;
};

// The form's size and position kept in the program's INI file: the section
// is KeyName, of every user of the file when Global, else the current
// user's own ("KeyName (user)"), as the registry's machine and user roots
// kept them apart. Keys "Width", "Height", "X", "Y"; a value that is missing
// or cannot be read or written is skipped.
class TFormSaver {
public:
    explicit TFormSaver(QWidget& form);

    bool Global = false;
    // "Software\<application name>\<form title>" from when the extension was made.
    QString KeyName;
    bool Enabled = false;
    bool Position = true;
    bool Size = true;
    // The program's INI file; at first "<program name>.ini" in the program's folder.
    std::string IniFileName;

    // When enabled: on closing and destruction, and when the form is shown.
    void SaveFormSize();
    void LoadFormSize();
    // The section the values go to.
    std::string Section() const;

private:
    QWidget& form_;
};

// The tray icon's mouse messages.
enum class TTrayMouseMessage { Move, LeftDown, LeftUp, LeftDblClick, RightDown, RightUp, MiddleDown, MiddleUp, Click };

// The notification-area icon; its events are the extension's.
class TTrayIcon {
public:
    explicit TTrayIcon(TFormEx& events);
    TTrayIcon(const TTrayIcon&) = delete;
    TTrayIcon& operator=(const TTrayIcon&) = delete;
    ~TTrayIcon();

    // The icons a cycle runs through.
    std::vector<QIcon> IconList;
    bool CycleIcons() const { return cycle_.isActive(); }
    void SetCycleIcons(bool cycle);
    int CycleInterval() const { return cycle_.interval(); }
    void SetCycleInterval(int milliseconds);
    // Mouse messages are reported only while enabled.
    bool Enabled = false;
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);
    QIcon Icon() const { return icon_; }
    void SetIcon(const QIcon& icon);
    bool IconVisible() const { return visible_; }
    void SetIconVisible(bool visible);
    QMenu* LeftPopupMenu = nullptr;
    QMenu* RightPopUpMenu = nullptr;

    // The tip as shown: the hint cut to 63 characters, or nothing.
    QString Tip() const;
    // A mouse message: the events of its buttons and moves, with the
    // keyboard's modifiers and the cursor's screen position.
    void Message(TTrayMouseMessage message);
    // One cycle step: the next icon of IconList is shown.
    void CycleStep();

private:
    void update();

    TFormEx& events_;
    QSystemTrayIcon* tray_ = nullptr;
    QTimer cycle_;
    int index_ = 0;
    QString hint_;
    bool showHint_ = false;
    QIcon icon_;
    bool visible_ = false;
};

} // namespace morvel
