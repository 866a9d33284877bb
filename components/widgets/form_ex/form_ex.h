#pragma once
// Extra window behaviour for a top-level form: full screen and back, staying
// on top, files dropped on the form, keeping an aspect ratio while resized,
// snapping to the screen edges, size limits, size and position kept in an
// INI file and an icon in the notification area. Every feature is off until
// switched on; the options are grouped as Appearance(), Placement(),
// Resize(), FormSaver() and TrayIcon().
//
// The window system owns decorations, the title bar and the system menu on
// Linux; moves and resizes are corrected after the fact, where the window
// system reports them at all.

#include "components/widgets/form_ex/form_ex_properties.h"

#include <QObject>
#include <QPoint>
#include <QStringList>

class QMouseEvent;
class QWidget;

namespace morvel {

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

class TFormEx : public QObject {
    Q_OBJECT
public:
    // Form must be a top-level widget; the extension lives as its child.
    explicit TFormEx(QWidget* form);
    ~TFormEx() override;

    TAppearance& Appearance() { return appearance_; }
    TPlacement& Placement() { return placement_; }
    TResize& Resize() { return resize_; }
    TFormSaver& FormSaver() { return formSaver_; }
    TTrayIcon& TrayIcon() { return trayIcon_; }

    // Appearance().FullScreen(), for the form that switches it.
    bool FullScreen() const { return appearance_.FullScreen(); }
    void SetFullScreen(bool on) { appearance_.SetFullScreen(on); }

    // The cover as last built for the client area.
    const QImage& CoverBitmap() const { return appearance_.coverBitmap_; }

    // The hit code of a screen point: client, caption (client area of a
    // moveable form), or a border code within Resize().BorderWidth of the
    // client edges when resizing is enabled. Fires OnNonClientClick.
    int HitTest(const QPoint& screenPosition);

signals:
    void OnDropFiles(const QStringList& files, const QPoint& position);
    void OnMinimize();
    void OnMaximize();
    void OnRestore();
    void OnTrayIconClick();
    void OnTrayIconDblClick();
    // Shift: the Shift, Ctrl and Alt keys held; Position: the pointer's, on
    // the screen.
    void OnTrayIconMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& position);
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
    void keepRatio();
    void snapToEdges();
    // Events of the form beyond the basic ones; true when consumed.
    bool windowEvent(QEvent* event);
    bool startSizeMove(int hitCode, const QMouseEvent& press);
    void followSizeMove(const QPoint& screenPosition);
    void endSizeMove();
    void paintCover();

    QWidget* form_;
    TAppearance appearance_;
    TPlacement placement_;
    TResize resize_;
    TFormSaver formSaver_;
    TTrayIcon trayIcon_;
    QSize lastSize_;
    bool correcting_ = false;
    // A move or resize the window system does not run, run here.
    int sizeMoveCode_ = htNowhere;
    bool sizeMoving_ = false;
    QPoint sizeMoveStart_;
    QRect sizeMoveGeometry_;
};

} // namespace morvel
