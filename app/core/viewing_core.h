#pragma once
// Viewing without a window: the session (password, algorithms, work folder,
// stand-ins), the file shown and the kind of pane it goes to, the texts the
// caption and the status panels say about it, and the page engine's events
// side (pages and pictures served from memory, resolved against the page's
// folder). The window builds the widgets, shows what the core opened and
// answers the signals.

#include "app/core/shared_values.h"
#include "app/core/pane_choice.h"
#include "app/core/session_keys.h"
#include "app/core/shown_picture.h"
#include "app/core/view_options.h"
#include "app/core/viewing_session.h"
#include "crypto/secure_buffer.h"
#include "htmlview/layout/viewer_events.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morvel {

// The panes a window shows files in, one at a time; rich and plain texts
// share the text pane.
enum class TShownPane { None, Picture, Html, Pdf, Text };
TShownPane PaneFor(TPaneKind kind) noexcept;

// What a file opened to: the pane's kind and the plain bytes it reads (none
// for a page: the engine asks for it by name).
struct TOpenedFile {
    TPaneKind kind = TPaneKind::None;
    bool encrypted = false;
    // The name the file has in plain: its reader goes by it.
    std::string plainName;
    SecureBuffer bytes;
    // A text read only as far as the text pane can show: the file holds more.
    bool readInPart = false;
};

// What a click on a link in the shown page comes to.
struct TLinkStep {
    enum TKind { Missing, View, Follow, CannotShow, Declined };
    TKind kind = Follow;
    // Missing: the name not found; View: the file to show as opening it
    // directly shows it; Follow: the engine opens the page itself;
    // CannotShow: the name of a file of a kind the program does not show;
    // Declined: the encrypted file whose kind needs a password not given.
    std::string file;
};

// What the caption and the status panels 0 and 2 say about a shown file.
struct TFileStatus {
    QString caption;
    QString path;    // panel 0
    QString name;    // the info item
    QString crypted; // panel 2
};

// A page's picture file larger than this shows as missing, unread.
inline constexpr std::int64_t kMaxPagePictureFileBytes = std::int64_t(256) << 20;

class TViewingCore : public QObject, public htmlview::TViewerEvents {
    Q_OBJECT
public:
    explicit TViewingCore(QObject* parent = nullptr);

    TViewingSession& Session() noexcept { return session_; }
    const TViewingSession& Session() const noexcept { return session_; }

    // The values the instances share (the shared map): the keys are taken
    // from the others and offered to them there. None: this one runs alone.
    void SetSharedValues(THandOverValues* values) noexcept { shared_ = values; }
    // The keys the other instances offered ("PW", "mHA", "mCA", and "PWOK"
    // for a password confirmed or proven there); empty ones when the values
    // are not open.
    TSessionKeys SharedKeys() const;
    // At the start: the password the others offered is the one in use; the
    // algorithm names they offered stay for the settings to choose by.
    void TakeSharedKeys();
    const std::string& SharedHashName() const noexcept { return sharedHashName_; }
    const std::string& SharedCipherName() const noexcept { return sharedCipherName_; }
    // Offers Keys to the other instances, when the values are open; whether
    // the password is confirmed or proven goes with it.
    void PublishKeys(const TSessionKeys& keys);
    // Offers the algorithms in use, not the password.
    void PublishAlgorithms();

    // The settings of the panes in use.
    TViewOptions& Options() noexcept { return options_; }
    const TViewOptions& Options() const noexcept { return options_; }

    // Shows Name: a file that is gone is reported (FileGone); else it is
    // opened (Open) and the panes are told what to show: FileOpened, then
    // one of ShowPicture, ShowPage, ShowPdf and ShowText. False when nothing
    // is shown (no file, no password, a view under way). Errors of reading
    // and decoding propagate.
    bool View(const std::string& name);
    // A view is under way: it waits for its bytes, or its pane loads them.
    bool Viewing() const noexcept { return viewing_; }

    // The file Open took last, and the kind of pane chosen for it.
    const std::string& CurrentFile() const noexcept { return currentFile_; }
    TPaneKind CurrentKind() const noexcept { return currentKind_; }
    // Whether the current file is a text read only in part (readInPart).
    bool CurrentReadInPart() const noexcept { return currentReadInPart_; }
    // The file shown is gone for good (wiped): none is current.
    void ForgetCurrentFile() noexcept
    {
        currentFile_.clear();
        currentKind_ = TPaneKind::None;
        currentReadInPart_ = false;
    }

    // Reads what Name's pane shows and makes Name the current file
    // (CurrentFileTaken): decrypted into wiping memory when encrypted, on a thread of its
    // own while the caller's event loop turns (RunOffGuiThread). None when
    // there is no password (PasswordWanted was asked once). Decrypted bytes
    // that do not look like the kind the name promises are not shown: that
    // is said (DecryptionRefused), the password is withdrawn from the other
    // instances, and PasswordWanted asks for another; none when it is
    // cancelled (the password stays). A decryption that proves its password
    // confirms it. Errors of reading
    // and decoding propagate; a name that is no regular file raises. An
    // encrypted page is decrypted as well and kept for the engine's first
    // request of it (OpenPage).
    std::optional<TOpenedFile> Open(const std::string& name);
    // The name the engine opens a page by: an encrypted page stands in under
    // its plain name beside it, so that its relative names resolve; a plain
    // page stands for itself again. Its folder becomes the page folder.
    std::string OpenPage(const std::string& name, bool encrypted);

    // The plain bytes a pane reads in place for as long as it shows them
    // (a PDF document): kept here until the pane has let go of them.
    const SecureBuffer& KeepShownBytes(SecureBuffer bytes);
    void DropShownBytes() noexcept { shownBytes_.clear(); }
    // The decoded picture shown, its zoom and its animation.
    TShownPicture& Picture() noexcept { return picture_; }

    // The folder the shown page's relative names resolve against.
    void SetPageFolder(const std::string& folder);
    const std::string& PageFolder() const noexcept { return pageFolder_; }
    std::string ResolveName(const std::string& src) const;

    // The step a click on a link to Target (a full name) takes: every kind
    // the program shows opens as opening it directly does; only a page the
    // engine opens itself is followed, and gives its folder to the page
    // folder. A kind told by its bytes asks for the password it needs.
    TLinkStep FollowLink(const std::string& target);
    // How the engine makes a link of the shown page a full name; none: the
    // page folder resolves it.
    void SetLinkExpander(std::function<std::string(const std::string&)> expand) { expandLink_ = std::move(expand); }
    // Back and Forward: the page at Index of History gives its folder to the
    // page folder; an index outside the history changes nothing.
    void EnterHistory(const std::vector<std::string>& history, int index);
    // Status panel 1 for the text pane's caret (both counted from 0).
    static QString CaretText(int row, int column);
    // What the status bar says of a text the text control's limit cut:
    // Offered characters, or more than that when the text was read in part.
    static QString CutTextNote(qsizetype shown, qsizetype offered, bool readInPart);

    // A file the engine asks for: decrypted when an encrypted file stands
    // for it (PasswordWanted when there is no password), else read as it is.
    SecureBuffer ViewBytes(const std::string& name);
    // Whether Name shows in the picture pane, by its name or else its bytes.
    bool IsPictureFile(const std::string& name);
    // The file a shown page is: the encrypted file standing for it, else the
    // page itself; none for CurrentFile.
    std::string ShownFile(const std::string& page) const;
    static TFileStatus DescribeFile(const std::string& shown, bool encrypted);

    // The engine's events.
    bool Handles(htmlview::TViewerEvent event) const override { return event == htmlview::veImageRequest; }
    // The picture's bytes, decrypted when encrypted; none when it cannot be had.
    htmlview::TImageAnswer OnImageRequest(const std::string& src) override;
    // True when the page or picture is served from memory (an encrypted file
    // stands for it), Text then the page.
    bool OnFileRequest(const std::string& fileName, std::string* text) override;
    // A link to a missing file or to a kind the program cannot show is said
    // (StatusNote), one to a file that is no page the engine opens is shown
    // as opening it shows it (ViewWanted); all are Handled. A page the
    // engine follows itself.
    void OnHotSpotClick(const std::string& src, bool& handled) override;
    void OnProcessing(bool processingOn) override { emit Processing(processingOn); }
    void OnHotSpotCovered(const std::string& src) override { emit HotSpotCovered(src); }
    void OnHistoryChange() override { emit HistoryChanged(); }

signals:
    // Decryption of File needs a password: none is set, or the one set
    // failed.
    void PasswordWanted(const std::string& file);
    // Why a decrypted file is not shown.
    void DecryptionRefused(const QString& text);
    // Open took a file: its bytes were read.
    void CurrentFileTaken(const TFileStatus& status);
    // View found no file of Name: it leaves the lists.
    void FileGone(const std::string& name);
    // View opened a file for Pane: the panes let go of the bytes they read
    // in place (KeepShownBytes), the caption and the info item change.
    void FileOpened(const TFileStatus& status, TShownPane pane);
    // What the pane of the opened file shows; the bytes are lent for the
    // call (ShowPdf: kept until the next view or DropShownBytes).
    // Extension: the one the picture registry reads the bytes by.
    void ShowPicture(const SecureBuffer& bytes, const std::string& plainName, const std::string& extension);
    void ShowPage(const std::string& page);
    void ShowPdf(const SecureBuffer& bytes);
    void ShowText(const SecureBuffer& bytes, const std::string& plainName);
    // A link leads to a file to show as View shows it.
    void ViewWanted(const std::string& name);
    // The text for status panel 1.
    void StatusNote(const QString& text);
    void PageFolderChanged(const std::string& folder);
    void Processing(bool processingOn);
    void HotSpotCovered(const std::string& src);
    void HistoryChanged();

private:
    // A file's bytes as they are, or decrypted with the password in use.
    SecureBuffer readForView(const std::string& name, bool encrypted, std::size_t maxBytes);
    // Whether the decrypted Bytes of Encrypted look like what PlainName
    // promises; a pass that proves the password confirms it, a failure is
    // said and withdraws the password from the other instances unless a
    // decryption proved it.
    bool checkDecrypted(const std::string& encrypted, const std::string& plainName, const SecureBuffer& bytes);
    void withdrawPassword();
    void provePassword();

    TViewingSession session_;
    std::string currentFile_;
    TPaneKind currentKind_ = TPaneKind::None;
    bool currentReadInPart_ = false;
    std::string pageFolder_;
    TViewOptions options_;
    SecureBuffer shownBytes_;
    TShownPicture picture_;
    // An encrypted page Open decrypted, until the engine asks for it.
    SecureBuffer openedPage_;
    std::string openedPageSource_;
    bool viewing_ = false;
    std::function<std::string(const std::string&)> expandLink_;
    THandOverValues* shared_ = nullptr;
    std::string sharedHashName_;
    std::string sharedCipherName_;
};

} // namespace morvel
