/*
 * Saves and restores a window's frame, show state and focused control in an INI file.
 * WritePlacement stores the normal frame as NormPos and the maximised corner as MinMaxPos, each
 * under the plain key and under the key with the screen size. ReadPlacement prefers the sized key,
 * fits the stored frame onto the screen it overlaps most through FrameOnScreens, applies it frame
 * to frame and then sets the show state. TMvFormPlacement hooks the owner's events: a
 * non-spontaneous Show restores before the window handles it, an accepted Close saves after it,
 * and the destructor saves when nothing was saved. A frame applied before the border is reported
 * stays in pendingFrame_ and is applied again on the next Show, Move or Resize that knows the
 * margins.
 */
#include "components/widgets/window/form_placement.h"

#include "components/base/ini_file.h"
#include "components/base/system_utils.h"
#include "components/widgets/window/window_hooks.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace morvel {

namespace {

// Show commands as stored.
constexpr int SW_SHOWNORMAL = 1;
// ShowCmd values that WritePlacement writes; ReadPlacement also takes 6 and 7 as minimised.
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;

// Keeps the part after the last "::", so "morvel::TMainForm" gives "TMainForm"; a name without
// "::" comes back whole.
std::string withoutNamespace(const char* className)
{
    const std::string name(className);
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// The primary screen's logical DPI, rounded, or 96 without a screen; stored as PixelsPerInch and
// compared on restore, so a place saved at another scaling is not applied.
int pixelsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? qRound(screen->logicalDotsPerInch()) : 96;
}

// "(1024x768)": the suffix of the keys for the current screen.
std::string screenSuffix()
{
    // Without a primary screen the default QSize is -1 by -1, giving "(-1x-1)".
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen != nullptr ? screen->geometry().size() : QSize();
    return "(" + std::to_string(size.width()) + "x" + std::to_string(size.height()) + ")";
}

// Each side's border is the gap between the frame and client rectangles; it is all zero while the
// frame still equals the client area.
QMargins frameMargins(const QWidget* form)
{
    const QRect frame = form->frameGeometry();
    const QRect client = form->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// Margins count as known once a native window exists and either the window is frameless or some
// margin is non-zero; all-zero margins on a framed window mean the border is not reported yet.
bool frameMarginsKnown(const QWidget* form)
{
    return form->windowHandle() != nullptr &&
           ((form->windowFlags() & Qt::FramelessWindowHint) || !frameMargins(form).isNull());
}

// The frame of the window in its normal state, also while it is maximised
// or in full screen, where the border it has then (none in full screen) is
// not the normal window's: NormalMargins, when known, are.
QRect normalFrame(const QWidget* form, const std::optional<QMargins>& normalMargins = {})
{
    // In the normal state the current client rectangle plus the current border is the frame;
    // otherwise normalGeometry is used with the given or current border.
    if (!form->isMaximized() && !form->isFullScreen())
        return form->geometry().marginsAdded(frameMargins(form));
    return form->normalGeometry().marginsAdded(normalMargins.value_or(frameMargins(form)));
}

// The client size is the frame minus the current margins, at least 1 by 1: a frame of 800x600 with
// margins 8,31,8,8 gives a client of 784x561.
void applyFrame(QWidget* form, const QRect& frame)
{
    const QMargins margins = frameMargins(form);
    form->resize(std::max(1, frame.width() - margins.left() - margins.right()),
                 std::max(1, frame.height() - margins.top() - margins.bottom()));
    // A window's position is that of its frame.
    form->move(frame.topLeft());
}

// Joins with commas, so {10,20,810,620} gives "10,20,810,620"; 64 chars hold four ints with their
// signs and commas.
std::string numbers(const std::array<int, 4>& values)
{
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", values[0], values[1], values[2], values[3]);
    return text;
}

// Four numbers split at blanks and commas; a missing or bad one takes its
// default.
std::array<int, 4> parseNumbers(const std::string& text, const std::array<int, 4>& defaults)
{
    // Each slot takes the next word: "10, x ,30" with defaults {1,2,3,4} gives {10,2,30,4},
    // because "x" is not fully read by strtol and keeps 2, and the missing fourth keeps 4.
    std::array<int, 4> values = defaults;
    std::size_t at = 0;
    for (int& value : values) {
        at = text.find_first_not_of(" ,", at);
        if (at == std::string::npos)
            break;
        const std::size_t end = std::min(text.find_first_of(" ,", at), text.size());
        const std::string word = text.substr(at, end - at);
        at = end;
        char* stop = nullptr;
        const long number = std::strtol(word.c_str(), &stop, 10);
        // strtol returns a long, which may be wider than int; a value outside int keeps the
        // default.
        if (*stop == '\0' && !word.empty() && number >= INT32_MIN && number <= INT32_MAX)
            value = static_cast<int>(number);
    }
    return values;
}

// The sized key first, then the plain one; nothing when neither is there.
std::optional<std::string> readSized(const TIniFile& ini, const std::string& section, const std::string& key)
{
    // The key saved for this exact screen size wins over the plain key, which holds the last place
    // saved on any screen.
    for (const std::string& name : {key + screenSuffix(), key})
        if (ini.ValueExists(section, name))
            return ini.ReadString(section, name, "");
    return std::nullopt;
}

// The box is queued to the application object so that it does not open inside the event hook; the
// QPointer leaves it without a parent if the window is gone by then.
void reportLater(QWidget* parent, const std::string& message)
{
    QPointer<QWidget> guarded(parent);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guarded, text = QString::fromLocal8Bit(message.c_str())] {
            QMessageBox::critical(guarded.data(), QCoreApplication::applicationName(), text);
        },
        Qt::QueuedConnection);
}

// "/usr/bin/app.bin" gives "app.INI"; a name whose only dot leads, such as ".app", keeps it
// because dot must be past 0.
std::string defaultIniFileName()
{
    std::string name = ModuleFileName();
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name + ".INI";
}

} // namespace

std::string DefaultSectionName(const QObject* component)
{
    if (component == nullptr)
        return {};
    const std::string name = component->objectName().toStdString();
    if (component->isWidgetType()) {
        const auto* widget = static_cast<const QWidget*>(component);
        if (widget->isWindow())
            return withoutNamespace(widget->metaObject()->className());
        if (const QWidget* form = widget->window(); form != nullptr && form != widget && form->isWindow())
            return withoutNamespace(form->metaObject()->className()) + name;
        // Fallback when no distinct window ancestor was found: the parent's object name stands in
        // for a class name.
        if (const QWidget* parent = widget->parentWidget(); parent != nullptr)
            return parent->objectName().toStdString() + name;
        return name;
    }
    const QObject* owner = component->parent();
    if (owner != nullptr && owner->isWidgetType() && static_cast<const QWidget*>(owner)->isWindow())
        return withoutNamespace(owner->metaObject()->className()) + "." + name;
    return name;
}

// A value such as 'abc' wrapped in matching quotes is written as "'abc'", so a reader that strips
// one pair of quotes gets it back unchanged.
void IniWriteString(TIniFile& ini, std::string_view section, std::string_view ident, std::string_view value)
{
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    if (quoted)
        ini.WriteString(section, ident, "\"" + std::string(value) + "\"");
    else
        ini.WriteString(section, ident, value);
}

std::optional<QRect> FrameOnScreens(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                                    const std::vector<QRect>& screens)
{
    // Bottom at or above top is not rejected: the height then clamps to 1.
    if (screens.empty() || right <= left)
        return std::nullopt;
    // 64-bit sums with exclusive edges (left plus width), so stored values near the int limits
    // cannot overflow; no overlap scores 0.
    const auto overlap = [&](const QRect& screen) {
        const std::int64_t width = std::min<std::int64_t>(right, std::int64_t{screen.left()} + screen.width()) -
                                   std::max<std::int64_t>(left, screen.left());
        const std::int64_t height = std::min<std::int64_t>(bottom, std::int64_t{screen.top()} + screen.height()) -
                                    std::max<std::int64_t>(top, screen.top());
        return width > 0 && height > 0 ? width * height : 0;
    };
    // Screens 0,0 1920x1080 and 1920,0 1920x1080 with a frame from 1800,100 to 2600,700: overlaps
    // are 72000 and 408000, so the second screen wins and x clamps to 1920, giving 1920,100
    // 800x600. Only a strictly larger overlap replaces the choice, so ties keep the earlier
    // screen.
    const QRect* chosen = &screens.front();
    for (const QRect& screen : screens)
        if (overlap(screen) > overlap(*chosen))
            chosen = &screen;

    const QRect& screen = *chosen;
    // The size is cut to the screen first, so the upper bound of the position clamp never falls
    // below its lower bound.
    const auto width = static_cast<int>(std::clamp<std::int64_t>(right - left, 1, std::max(1, screen.width())));
    const auto height = static_cast<int>(std::clamp<std::int64_t>(bottom - top, 1, std::max(1, screen.height())));
    const auto x = static_cast<int>(
        std::clamp<std::int64_t>(left, screen.left(), std::int64_t{screen.left()} + screen.width() - width));
    const auto y = static_cast<int>(
        std::clamp<std::int64_t>(top, screen.top(), std::int64_t{screen.top()} + screen.height() - height));
    return QRect(x, y, width, height);
}

void WritePlacement(QWidget* form, TIniFile& ini, const std::string& section,
                    const std::optional<QMargins>& normalMargins)
{
    int showCmd = SW_SHOWNORMAL;
    if (form->isMinimized())
        showCmd = SW_SHOWMINIMIZED;
    else if (form->isMaximized())
        showCmd = SW_SHOWMAXIMIZED;
    // The maximised corner is stored only while maximised, else -1,-1; the first two MinMaxPos
    // numbers are always -1.
    const QPoint maximised = form->isMaximized() ? form->frameGeometry().topLeft() : QPoint(-1, -1);
    const QRect frame = normalFrame(form, normalMargins);
    // 64-bit sums: a window far off the desktop must not overflow.
    const auto right =
        static_cast<int>(std::clamp<std::int64_t>(std::int64_t{frame.left()} + frame.width(), INT32_MIN, INT32_MAX));
    const auto bottom =
        static_cast<int>(std::clamp<std::int64_t>(std::int64_t{frame.top()} + frame.height(), INT32_MIN, INT32_MAX));
    const std::string minMaxPos = numbers({-1, -1, maximised.x(), maximised.y()});
    const std::string normPos = numbers({frame.left(), frame.top(), right, bottom});

    // Both keys are written: the sized one for coming back on this screen size, the plain one as
    // readSized's fallback on any other size.
    ini.WriteInteger(section, "Flags", 0);
    ini.WriteInteger(section, "ShowCmd", showCmd);
    ini.WriteInteger(section, "PixelsPerInch", pixelsPerInch());
    ini.WriteString(section, "MinMaxPos" + screenSuffix(), minMaxPos);
    ini.WriteString(section, "MinMaxPos", minMaxPos);
    ini.WriteString(section, "NormPos" + screenSuffix(), normPos);
    ini.WriteString(section, "NormPos", normPos);
}

std::optional<QRect> ReadPlacement(QWidget* form, const TIniFile& ini, const std::string& section, bool loadPosition,
                                   bool loadState)
{
    std::optional<QRect> applied;
    if (!loadPosition && !loadState)
        return applied;

    if (loadPosition) {
        // The current normal frame supplies any NormPos number that is missing or unreadable.
        const QRect current = normalFrame(form);
        const std::array<int, 4> currentPos{current.left(), current.top(), current.left() + current.width(),
                                            current.top() + current.height()};
        const auto minMaxPos = readSized(ini, section, "MinMaxPos");
        const auto normPosText = readSized(ini, section, "NormPos");
        const std::array<int, 4> normPos = parseNumbers(normPosText.value_or(""), currentPos);
        const int storedPixels = ini.ReadInteger(section, "PixelsPerInch", pixelsPerInch());
        // A place is applied only when a key exists and was saved at the same DPI; a missing
        // PixelsPerInch reads as the current value and matches.
        if ((minMaxPos || normPosText) && storedPixels == pixelsPerInch()) {
            const std::int64_t left = normPos[0];
            const std::int64_t top = normPos[1];
            std::int64_t right = normPos[2];
            std::int64_t bottom = normPos[3];
            if (form->minimumSize() == form->maximumSize()) {
                // A window of fixed size only moves.
                right = left + current.width();
                bottom = top + current.height();
            }
            std::vector<QRect> screens;
            for (const QScreen* screen : QGuiApplication::screens())
                screens.push_back(screen->availableGeometry());
            const std::optional<QRect> frame = FrameOnScreens(left, top, right, bottom, screens);
            // While maximised, minimised or full screen nothing is moved and nothing is returned,
            // so no frame is left pending.
            if (frame && !form->isMaximized() && !form->isMinimized() && !form->isFullScreen()) {
                applyFrame(form, *frame);
                applied = frame;
            }
        }
    }

    if (loadState) {
        // Clears only the minimised and maximised bits; full screen and active stay.
        const Qt::WindowStates normal = form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        // A missing ShowCmd reads 0 and takes the default branch: normal state.
        switch (ini.ReadInteger(section, "ShowCmd", 0)) {
        case 2:
        case 6:
        case 7:
            // Minimised once the window is up, so that it has a normal place
            // to come back to.
            form->setWindowState(normal);
            QMetaObject::invokeMethod(form, "showMinimized", Qt::QueuedConnection);
            break;
        case 3:
            form->setWindowState(normal | Qt::WindowMaximized);
            break;
        default:
            form->setWindowState(normal);
            break;
        }
    }
    form->update();
    return applied;
}

// --- TMvFormPlacement -------------------------------------------------------

TMvFormPlacement::TMvFormPlacement(QWidget* owner) : QObject(owner), owner_(owner), iniFileName_(defaultIniFileName())
{
    // A non-window owner gets no options, so a restore applies nothing and a save writes only
    // FormVersion.
    if (owner == nullptr || !owner->isWindow())
        options_ = 0;
    if (owner != nullptr) {
        defaultSection_ = DefaultSectionName(owner);
        // The designed limits are kept so that a 0 in MinMaxInfo can fall back to them in
        // applySizeLimits.
        designedMinimum_ = owner->minimumSize();
        designedMaximum_ = owner->maximumSize();
        AddHookHandler(owner, {&TMvFormPlacement::beforeEvent, this}, hoBeforeMsg);
        AddHookHandler(owner, {&TMvFormPlacement::afterEvent, this}, hoAfterMsg);
    }
}

TMvFormPlacement::~TMvFormPlacement()
{
    // With the window already gone, neither unhooking nor saving is possible.
    if (!owner_)
        return;
    RemoveHookHandler(owner_, {&TMvFormPlacement::beforeEvent, this}, hoBeforeMsg);
    RemoveHookHandler(owner_, {&TMvFormPlacement::afterEvent, this}, hoAfterMsg);
    // Saves only when no earlier save ran; this save writes Visible as true.
    if (active_ && !saved_) {
        try {
            save(true);
        } catch (...) {
            // Nothing can be shown while the window goes away.
        }
    }
}

std::string TMvFormPlacement::IniSection() const
{
    return iniSection_.empty() ? defaultSection_ : iniSection_;
}

void TMvFormPlacement::RestorePlacement()
{
    if (!owner_)
        return;
    // Taken again now that the window is whole; its destruction uses it.
    defaultSection_ = DefaultSectionName(owner_);
    const TIniFile ini(iniFileName_);
    const std::string section = IniSection();
    // A file without FormVersion reads 0, which passes with the default version 0. A failed check
    // still sets restored_, so later saves are allowed.
    if (ini.ReadInteger(section, "FormVersion", 0) >= version_) {
        pendingFrame_ = ReadPlacement(owner_, ini, section, options_ & fpPosition, options_ & fpState);
        // With the border already known the applied frame is exact; otherwise it waits for
        // correctFrame to apply it again once the margins are reported.
        if (pendingFrame_ && frameMarginsKnown(owner_))
            pendingFrame_.reset();
        restored_ = true;
        emit OnRestorePlacement();
        if (options_ & fpActiveControl) {
            const QString name = QString::fromStdString(ini.ReadString(section, "ActiveControl", ""));
            // findChild searches all descendants; an empty name, or a control that takes no focus
            // or is disabled, leaves focus where it is.
            QWidget* control = name.isEmpty() ? nullptr : owner_->findChild<QWidget*>(name);
            if (control != nullptr && control->focusPolicy() != Qt::NoFocus && control->isEnabled())
                control->setFocus();
        }
    }
    restored_ = true;
}

void TMvFormPlacement::SavePlacement()
{
    save(false);
}

void TMvFormPlacement::save(bool fromDestruction)
{
    // Saving before the restore would overwrite the stored place with the
    // designed one; a window never shown (ended at a prompt of the start)
    // has no place of the user's to keep.
    if (!owner_ || (active_ && !restored_) || !everShown_)
        return;
    TIniFile ini(iniFileName_);
    // Made read-only to keep the place it holds: closing asks nothing.
    if (ini.ReadOnly())
        return;
    const std::string section = IniSection();
    ini.WriteInteger(section, "FormVersion", version_);
    if (options_ & (fpState | fpPosition)) {
        WritePlacement(owner_, ini, section, normalMargins_);
        // Visible is true only for the save made by the destructor.
        ini.WriteBool(section, "Visible", fromDestruction);
    }
    if (options_ & fpActiveControl) {
        const QWidget* focused = owner_->focusWidget();
        IniWriteString(ini, section, "ActiveControl", focused != nullptr ? focused->objectName().toStdString() : "");
    }
    // saved_ stops the destructor from saving again; the pending frame is dropped so a later move
    // cannot reapply a restored frame over the saved place.
    saved_ = true;
    pendingFrame_.reset();
    if (!fromDestruction)
        emit OnSavePlacement();
}

void TMvFormPlacement::SetPreventResize(bool value)
{
    if (value == preventResize_)
        return;
    preventResize_ = value;
    applySizeLimits();
}

void TMvFormPlacement::SetMinMaxInfo(const TMvWinMinMaxInfo& info)
{
    if (info == minMaxInfo_)
        return;
    minMaxInfo_ = info;
    applySizeLimits();
}

void TMvFormPlacement::applySizeLimits()
{
    if (!owner_)
        return;
    if (preventResize_) {
        // Fixed at the current size, ignoring MinMaxInfo; turning PreventResize off sets the
        // limits again below.
        owner_->setFixedSize(owner_->size());
        return;
    }
    // A 0 falls back to the designed limit: MinTrackWidth 0 with a designed 200 gives 200, and 640
    // gives 640.
    const auto pick = [](int value, int designed) { return value != 0 ? value : designed; };
    owner_->setMinimumSize(pick(minMaxInfo_.MinTrackWidth, designedMinimum_.width()),
                           pick(minMaxInfo_.MinTrackHeight, designedMinimum_.height()));
    owner_->setMaximumSize(pick(minMaxInfo_.MaxTrackWidth, designedMaximum_.width()),
                           pick(minMaxInfo_.MaxTrackHeight, designedMaximum_.height()));
}

// The border's size may be told only after the window is on screen: then
// the size is set again so that the frame, not the inside, has the stored size.
void TMvFormPlacement::noteNormalMargins()
{
    // Only in the plain normal state: a maximised or full-screen window's border is not the one
    // WritePlacement needs for the normal frame.
    if (owner_->windowState() == Qt::WindowNoState && frameMarginsKnown(owner_))
        normalMargins_ = frameMargins(owner_);
}

void TMvFormPlacement::correctFrame()
{
    // Applied at most once, as it is reset before use; a window no longer in the normal state
    // drops it unapplied.
    if (!pendingFrame_ || !frameMarginsKnown(owner_))
        return;
    const QRect frame = *pendingFrame_;
    pendingFrame_.reset();
    if (owner_->windowState() == Qt::WindowNoState)
        applyFrame(owner_, frame);
}

bool TMvFormPlacement::beforeEvent(void* object, QEvent& event)
{
    // object is the this pointer passed to AddHookHandler.
    auto* self = static_cast<TMvFormPlacement*>(object);
    // A window coming back from the task bar is not being shown anew.
    if (event.type() == QEvent::Show && !event.spontaneous() && self->active_) {
        try {
            self->RestorePlacement();
        } catch (const std::exception& error) {
            reportLater(self->owner_, error.what());
        }
    }
    // Returning false lets the window handle the event as usual.
    return false;
}

bool TMvFormPlacement::afterEvent(void* object, QEvent& event)
{
    auto* self = static_cast<TMvFormPlacement*>(object);
    switch (event.type()) {
    case QEvent::Close:
        // isAccepted is read after the window handled Close, so a refused close saves nothing.
        if (self->active_ && event.isAccepted()) {
            try {
                self->SavePlacement();
            } catch (const std::exception& error) {
                reportLater(self->owner_, error.what());
            }
        }
        break;
    case QEvent::Show:
        // Lets save run; until a first Show it returns without writing.
        self->everShown_ = true;
        self->correctFrame();
        self->noteNormalMargins();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        self->correctFrame();
        self->noteNormalMargins();
        break;
    case QEvent::WindowStateChange:
        // A state change makes the pending frame stale; it is dropped rather than applied to the
        // new state.
        self->pendingFrame_.reset();
        break;
    default:
        break;
    }
    return false;
}

} // namespace morvel
