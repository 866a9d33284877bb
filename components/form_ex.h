#pragma once
// Extra window behaviour for a top-level form: full screen and back, staying
// on top, files dropped on the form, keeping an aspect ratio while resized,
// snapping to the screen edges, size limits and an icon in the
// notification area. Every feature is off until switched on.
//
// The window system owns decorations, the title bar and the system menu on
// Linux; moves and resizes are corrected after the fact, where the window
// system reports them at all.

#include "components/form_geometry.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <vector>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace morvel {

enum class TFormTopMostStyle { ftmsDefault, ftmsWhenAcceptFiles, ftmsAlways };

struct TResize {
    bool Enabled = false;
    TRatio Ratio;
    int MaxWidth = 0; // 0: no limit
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

signals:
    void OnDropFiles(const QStringList& files, const QPoint& position);
    void OnMinimize();
    void OnMaximize();
    void OnRestore();
    void OnTrayIconDblClick();
    void OnTrayIconMouseDown(Qt::MouseButton button);
    void OnTrayIconCycle(int current);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyTopMost();
    void keepRatio();
    void snapToEdges();
    void updateTray();
    void cycleTray();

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
};

} // namespace morvel
