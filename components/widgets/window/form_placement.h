#pragma once
// Saving and restoring a window's place in an INI file (section per form,
// keys FormVersion, Flags, ShowCmd, PixelsPerInch, MinMaxPos, NormPos,
// Visible, ActiveControl; MinMaxPos and NormPos also under the key followed
// by the screen size, "NormPos(1024x768)").
//
// Positions are those of the window's frame, read and set frame to frame,
// so that a window saved and restored does not move by its border each time.

#include <QObject>
#include <QPointer>
#include <QMargins>
#include <QRect>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace morvel {

class TIniFile;

enum TPlacementOption { fpState = 1, fpPosition = 2, fpActiveControl = 4 };

// Size limits in pixels; 0 = not set. The maximised position and size have no
// portable counterpart and are kept only as values.
struct TMvWinMinMaxInfo {
    int MaxPosLeft = 0;
    int MaxPosTop = 0;
    int MaxSizeHeight = 0;
    int MaxSizeWidth = 0;
    int MaxTrackHeight = 0;
    int MaxTrackWidth = 0;
    int MinTrackHeight = 0;
    int MinTrackWidth = 0;

    bool IsDefault() const { return *this == TMvWinMinMaxInfo{}; }
    bool operator==(const TMvWinMinMaxInfo&) const = default;
};

// A window: its class name without namespace; a widget inside a window: the
// window's class name followed directly by its object name; another object
// owned by a window: "<window class>.<name>".
std::string DefaultSectionName(const QObject* component);

// Writes a string so that reading it back gives it unchanged: a value that
// begins and ends with the same quote gets one more pair of double quotes.
void IniWriteString(TIniFile& ini, std::string_view section, std::string_view ident, std::string_view value);

// The frame from Left, Top to Right, Bottom (as stored, any values) on one
// of Screens (their available areas): the one it overlaps most, else the
// first. Cut to that screen's size and moved wholly onto it, so a damaged or
// hostile settings file can neither hide the window nor make it huge.
// Nothing without a screen or when Right is not past Left.
std::optional<QRect> FrameOnScreens(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                                    const std::vector<QRect>& screens);

// NormalMargins: the border of the window in its normal state, for a window
// saved maximised or in full screen; none: the border it has now.
void WritePlacement(QWidget* form, TIniFile& ini, const std::string& section,
                    const std::optional<QMargins>& normalMargins = {});
// Returns the normal frame rectangle it applied, if any.
std::optional<QRect> ReadPlacement(QWidget* form, const TIniFile& ini, const std::string& section, bool loadPosition,
                                   bool loadState);

class TMvFormPlacement : public QObject {
    Q_OBJECT

public:
    // owner: the window to place. Active (the default): the placement is
    // restored when the window is shown, and saved when a close is accepted
    // and when the component is destroyed without an earlier save.
    explicit TMvFormPlacement(QWidget* owner);
    ~TMvFormPlacement() override;

    bool Active() const { return active_; }
    void SetActive(bool value) { active_ = value; }
    // TPlacementOption flags; fpState | fpPosition by default.
    int Options() const { return options_; }
    void SetOptions(int options) { options_ = options; }
    // Default: the program's file name with ".INI", without folder.
    const std::string& IniFileName() const { return iniFileName_; }
    void SetIniFileName(const std::string& name) { iniFileName_ = name; }
    // Default: DefaultSectionName(owner), taken when the component is made
    // and at each restore.
    std::string IniSection() const;
    void SetIniSection(const std::string& section) { iniSection_ = section; }
    // A stored FormVersion below Version restores nothing.
    int Version() const { return version_; }
    void SetVersion(int version) { version_ = version; }

    // Keeps the window at its current size.
    bool PreventResize() const { return preventResize_; }
    void SetPreventResize(bool value);
    const TMvWinMinMaxInfo& MinMaxInfo() const { return minMaxInfo_; }
    void SetMinMaxInfo(const TMvWinMinMaxInfo& info);

    // Raise EIniFileException when the file cannot be written.
    void RestorePlacement();
    void SavePlacement();

signals:
    void OnSavePlacement();
    void OnRestorePlacement();

private:
    static bool beforeEvent(void* object, QEvent& event);
    static bool afterEvent(void* object, QEvent& event);
    void save(bool fromDestruction);
    void applySizeLimits();
    void correctFrame();
    void noteNormalMargins();

    QPointer<QWidget> owner_;
    bool active_ = true;
    int options_ = fpState | fpPosition;
    std::string iniFileName_;
    std::string iniSection_;
    // The class of a window that is being destroyed no longer reads as its own.
    std::string defaultSection_;
    int version_ = 0;
    bool preventResize_ = false;
    TMvWinMinMaxInfo minMaxInfo_;
    QSize designedMinimum_;
    QSize designedMaximum_;

    bool restored_ = false;
    bool saved_ = false;
    bool everShown_ = false;
    // A frame applied before the window manager told the border's size.
    std::optional<QRect> pendingFrame_;
    // The border the window manager gave the window in its normal state.
    std::optional<QMargins> normalMargins_;
};

} // namespace morvel
