/*
 * Attaches extra window behaviour to a top-level widget by filtering that widget's own events. The
 * constructor installs the filter and remembers the size. eventFilter gives windowEvent the first
 * chance at each event, then turns state changes into minimize, maximize and restore signals and
 * accepts dragged local files. It also routes resizes to keepRatio, moves to snapToEdges, showing
 * to loading the saved size and closing to saving it. keepRatio and snapToEdges change the
 * geometry themselves and set correcting_ around that change, so the events it raises are not
 * corrected again.
 */
#include "components/widgets/form_ex/form_ex.h"

#include <QGuiApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace morvel {

namespace {

// Only URLs that name local files count; a null mime object or one without URLs gives an empty
// list, which the drag and drop cases treat as nothing to accept.
QStringList localFiles(const QMimeData* mime)
{
    QStringList files;
    if (mime && mime->hasUrls())
        for (const QUrl& url : mime->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

} // namespace

// Parented to the form, so it is destroyed with it; the option groups are built in member order,
// each holding a reference to the form.
TFormEx::TFormEx(QWidget* form)
    : QObject(form), form_(form), appearance_(*form), placement_(*form), resize_(*form), formSaver_(*form),
      trayIcon_(*this)
{
    form_->installEventFilter(this);
    // Seeds the last size so the first Resize can tell which dimension changed.
    lastSize_ = form_->size();
    // Fonts added to or taken from the system.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &TFormEx::OnFontChange);
}

TFormEx::~TFormEx()
{
    // The form goes with its children, this one among them.
    formSaver_.SaveFormSize();
    // Keeps the form's later events from reaching this object's filter.
    form_->removeEventFilter(this);
}

// The window system does not say which border is dragged: a change of the
// width alone counts as a side border, anything else as the bottom.
void TFormEx::keepRatio()
{
    // lastSize_ is updated before any early return, so the next Resize always compares with the
    // size just seen, even while the ratio is off or full screen is on.
    const QSize size = form_->size();
    const QSize before = lastSize_;
    lastSize_ = size;
    if (!resize_.Ratio.Enabled || appearance_.FullScreen() || correcting_)
        return;
    TEdgeRect rect{0, 0, size.width(), size.height()};
    // Example: 400x300 becoming 500x300 keeps the height, so the right edge counts as dragged;
    // 400x300 becoming 400x350 or 500x350 counts as the bottom.
    const int edge = size.height() == before.height() && size.width() != before.width() ? wmszRight : wmszBottom;
    // When ApplyAspectRatio reports false, the size stays as the window system set it.
    if (!ApplyAspectRatio(rect, edge, resize_.Ratio.AspectRatio()))
        return;
    if (rect.right != size.width() || rect.bottom != size.height()) {
        // correcting_ stays set during resize, so a Resize event sent from inside it returns early
        // instead of adjusting again; lastSize_ is then read back from the size the form actually
        // took, which its limits may have changed.
        correcting_ = true;
        form_->resize(rect.right, rect.bottom);
        lastSize_ = form_->size();
        correcting_ = false;
    }
}

void TFormEx::snapToEdges()
{
    const TPlacement& placement = placement_;
    // Nothing happens unless a margin or the stay-on-screen rule is on, nor in full screen, nor
    // during this object's own move.
    if ((!placement.Margin.Enabled && !placement.AlwaysOnScreen) || appearance_.FullScreen() || correcting_)
        return;
    const QScreen* screen = form_->screen();
    if (!screen)
        return;
    const QRect frame = form_->frameGeometry();
    const QRect screenArea = screen->geometry();
    // The frame is shifted into coordinates whose origin is the screen's top-left corner, matching
    // the screen width and height passed to SnapToScreenEdges; the result is shifted back before
    // moving.
    TEdgeRect rect{frame.left() - screenArea.left(), frame.top() - screenArea.top(),
                   frame.left() - screenArea.left() + frame.width(), frame.top() - screenArea.top() + frame.height()};
    const TEdgeRect before = rect;
    SnapToScreenEdges(rect, frame.width(), frame.height(), screenArea.width(), screenArea.height(), placement.Margin,
                      placement.AlwaysOnScreen);
    // Only the top-left corner is compared, so a change to the right or bottom edge alone does not
    // move the form.
    if (rect.left != before.left || rect.top != before.top) {
        correcting_ = true;
        form_->move(rect.left + screenArea.left(), rect.top + screenArea.top());
        correcting_ = false;
    }
}

bool TFormEx::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other objects pass on untouched.
    if (watched != form_)
        return QObject::eventFilter(watched, event);
    if (windowEvent(event))
        return true;
    switch (event->type()) {
    case QEvent::WindowStateChange: {
        const Qt::WindowStates now = form_->windowState();
        const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        // One signal per change, with minimized tested first: maximized to minimized fires only
        // OnMinimize, minimized to maximized only OnMaximize, and leaving either for the normal
        // state fires OnRestore.
        if ((now & Qt::WindowMinimized) && !(old & Qt::WindowMinimized))
            emit OnMinimize();
        else if ((now & Qt::WindowMaximized) && !(old & Qt::WindowMaximized))
            emit OnMaximize();
        else if (!(now & (Qt::WindowMinimized | Qt::WindowMaximized)) &&
                 (old & (Qt::WindowMinimized | Qt::WindowMaximized)))
            emit OnRestore();
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // A drag is accepted only when files are accepted and at least one local file is present;
        // otherwise it goes on to the form.
        if (appearance_.AcceptFiles() && !localFiles(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = appearance_.AcceptFiles() ? localFiles(drop->mimeData()) : QStringList();
        if (files.isEmpty())
            break;
        // Under ftmsWhenAcceptFiles the form comes to the front only when a drop is actually
        // taken.
        if (placement_.TopMost() == TFormTopMostStyle::ftmsWhenAcceptFiles) {
            form_->raise();
            form_->activateWindow();
        }
        drop->acceptProposedAction();
        // Returning true keeps the form from also handling the drop.
        emit OnDropFiles(files, drop->position().toPoint());
        return true;
    }
    case QEvent::Resize:
        keepRatio();
        break;
    case QEvent::Show:
        formSaver_.LoadFormSize();
        break;
    case QEvent::Close:
        formSaver_.SaveFormSize();
        break;
    case QEvent::Move:
        snapToEdges();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace morvel
