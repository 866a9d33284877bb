#pragma once
// Extra window behaviour for a top-level form: full screen and back, staying
// on top, files dropped on the form, keeping an aspect ratio while resized,
// snapping to the screen edges, size limits and an icon in the
// notification area. Every feature is off until switched on.
//
// The window system owns decorations, the title bar and the system menu on
// Linux; moves and resizes are corrected after the fact, where the window
// system reports them at all.

#include "components/widgets/form_cover.h"
#include "components/base/form_geometry.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <vector>

class QMenu;
class QMouseEvent;
class QSystemTrayIcon;
class QWidget;

namespace morvel {

enum class TFormTopMostStyle { ftmsDefault, ftmsWhenAcceptFiles, ftmsAlways };
enum class TFormMoveableStyle { fmsDefault, fmsNever, fmsAlways };

// What a point of the window is for, as the window system's hit test says.
enum THitCode : int {
    htNowhere = 0,
    htClient = 1,
    htCaption = 2,
    htLeft = 10,
    htRight = 11,
    htTop = 12,
    htTopLeft = 13,
    htTopRight = 14,
    htBottom = 15,
    htBottomLeft = 16,
    htBottomRight = 17,
};

enum class TScrollDirection { dLeft, dRight };

struct TCaptionScroll {
    QString Caption;
    TScrollDirection Direction = TScrollDirection::dLeft;
    bool IsMainWindow = false; // the application's name scrolls too
    QString Space = QStringLiteral("     ");
    int Interval = 200; // milliseconds
};

// The tray icon's mouse messages.
enum class TTrayMouseMessage { Move, LeftDown, LeftUp, LeftDblClick, RightDown, RightUp, MiddleDown, MiddleUp };

struct TResize {
    bool Enabled = false;
    TRatio Ratio;
    int BorderWidth = 2; // the band along the client edges that resizes
    int MaxWidth = 0;    // 0: no limit
    int MaxHeight = 0;
    int MinWidth = 0;
    int MinHeight = 0;
};

class TFormEx : public QObject {
    Q_OBJECT
public:
    // Form must be a top-level widget; the extension lives as its child.
    explicit TFormEx(QWidget* form);
    ~TFormEx() override;

    bool FullScreen() const { return fullScreen_; }
    // On: remembers the window's flags, geometry and state and covers the
    // screen. Off: puts all of them back exactly. Setting the current value
    // does nothing.
    void SetFullScreen(bool on);

    bool AcceptFiles() const { return acceptFiles_; }
    void SetAcceptFiles(bool accept);

    TFormTopMostStyle TopMost() const { return topMost_; }
    void SetTopMost(TFormTopMostStyle style);

    // Edge snapping after a move.
    TSnapMargin Margin;
    bool AlwaysOnScreen = false;

    // Size limits apply at once; the ratio holds after every resize.
    const TResize& Resize() const { return resize_; }
    void SetResize(const TResize& resize);

    // The notification-area icon.
    void SetTrayIcon(const QIcon& icon);
    void SetTrayHint(const QString& hint, bool showHint);
    void SetTrayIconVisible(bool visible);
    bool TrayIconVisible() const { return trayVisible_; }
    // The tip as shown: the hint cut to 63 characters, or nothing.
    QString TrayTip() const;
    void SetTrayIconList(const std::vector<QIcon>& icons);
    void SetTrayCycle(bool cycle, int intervalMs = 200);
    QMenu* LeftPopupMenu = nullptr;
    QMenu* RightPopupMenu = nullptr;
    bool TrayEnabled = false; // mouse events of the tray icon are reported
    // The tray icon's mouse message: the events of its buttons and moves,
    // with the keyboard's modifiers and the cursor's screen position.
    void TrayIconMessage(TTrayMouseMessage message);

    // The painted background under the form's own painting.
    const TCover& Cover() const { return cover_; }
    void SetCover(const TCover& cover);
    const QImage& CoverBitmap() const { return coverBitmap_; }

    // The form's icon runs through Icons, one every Delay milliseconds.
    bool AnimatedIconEnabled() const { return animatedIconTimer_.isActive(); }
    void SetAnimatedIcon(bool enabled, const std::vector<QIcon>& icons, int delayMs = 200);
    // One step of the animation: the next icon becomes the form's.
    void StepAnimatedIcon();

    // An image file (PNG, XPM, ...) shown as the form's cursor; empty: the
    // default cursor. A file that does not load leaves the default.
    QString Cursor() const { return cursorFile_; }
    void SetCursor(const QString& fileName);

    // The form's title runs round, one character a tick; off puts back the
    // titles there were when the extension was made.
    bool CaptionScrollEnabled() const { return captionTimer_.isActive(); }
    void SetCaptionScroll(bool enabled, const TCaptionScroll& scroll);
    void StepCaptionScroll();

    // The window's outline: lines "x,y", each the point (x + 1, y + 1) of
    // a polygon filled by the winding rule; no lines: the whole window.
    // Lines that are not two integers are skipped.
    void SetShape(const QStringList& lines);

    // Off asks the window system for a window without title bar and frame;
    // on gives them back. The window manager decides what it draws.
    bool ShowTitleBar() const { return showTitleBar_; }
    void SetShowTitleBar(bool show);

    // A minimized form stays minimized when restored.
    bool AlwaysMinimize = false;

    // fmsAlways: the bare client area drags the window; fmsNever: the
    // window keeps its place.
    TFormMoveableStyle Moveable() const { return moveable_; }
    void SetMoveable(TFormMoveableStyle moveable);

    // The hit code of a screen point: client, caption (client area of a
    // moveable form), or a border code within Resize().BorderWidth of the
    // client edges when resizing is enabled. Fires OnNonClientClick.
    int HitTest(const QPoint& screenPosition);

signals:
    void OnDropFiles(const QStringList& files, const QPoint& position);
    void OnMinimize();
    void OnMaximize();
    void OnRestore();
    void OnTrayIconDblClick();
    void OnTrayIconMouseDown(Qt::MouseButton button);
    void OnTrayIconCycle(int current);
    void OnTrayIconMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& position);
    void OnTrayIconMouseMove(Qt::KeyboardModifiers shift, const QPoint& position);
    void OnNonClientClick(const QPoint& position);
    // A move or resize of the window by the mouse begins or ends.
    void OnBeginSizeMove();
    void OnEndSizeMove();
    void OnFontChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTopMost();
    void keepRatio();
    void snapToEdges();
    void updateTray();
    void cycleTray();
    // Events of the form beyond the basic ones; true when consumed.
    bool windowEvent(QEvent* event);
    bool startSizeMove(int hitCode, const QMouseEvent& press);
    void followSizeMove(const QPoint& screenPosition);
    void endSizeMove();
    void paintCover();

    QWidget* form_;
    bool fullScreen_ = false;
    Qt::WindowFlags savedFlags_;
    QRect savedGeometry_;
    Qt::WindowStates savedState_;
    bool acceptFiles_ = false;
    TFormTopMostStyle topMost_ = TFormTopMostStyle::ftmsDefault;
    TResize resize_;
    QSize lastSize_;
    bool correcting_ = false;

    QSystemTrayIcon* tray_ = nullptr;
    QIcon trayIcon_;
    QString trayHint_;
    bool trayShowHint_ = false;
    bool trayVisible_ = false;
    std::vector<QIcon> trayIcons_;
    QTimer trayCycle_;
    int trayIndex_ = 0;

    TCaptionScroll captionScroll_;
    QTimer captionTimer_;
    int captionPosition_ = 1;
    QString savedTitle_;
    QString savedApplicationName_;
    bool showTitleBar_ = true;
    TCover cover_;
    QImage coverBitmap_;
    std::vector<QIcon> animatedIcons_;
    QTimer animatedIconTimer_;
    int animatedIconIndex_ = 0;
    QString cursorFile_;
    TFormMoveableStyle moveable_ = TFormMoveableStyle::fmsDefault;
    QPoint fixedPosition_; // where an unmoveable form stays
    // A move or resize the window system does not run, run here.
    int sizeMoveCode_ = htNowhere;
    bool sizeMoving_ = false;
    QPoint sizeMoveStart_;
    QRect sizeMoveGeometry_;
};

} // namespace morvel
