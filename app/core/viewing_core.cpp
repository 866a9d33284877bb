#include "app/core/viewing_core.h"

#include "app/core/encrypted_names.h"
#include "app/core/linked_kind.h"
#include "app/core/off_gui_thread.h"
#include "app/core/plausible_kind.h"
#include "app/core/version.h"
#include "components/base/file_utils.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "crypto/scope_exit.h"

#include <algorithm>
#include <filesystem>

namespace morvel {

namespace {

// The pages the engine opens by itself from a link; any other page is shown
// as opening it directly shows it.
bool engineOpensPage(const std::string& name)
{
    const std::string ext = ExtractLowerFileExt(name);
    return ext == ".htm" || ext == ".html";
}

// A text cut where the pane's budget ends may end inside a UTF-8 character:
// the piece goes, so that the text is still told as UTF-8 when it is.
void DropCutCharacter(SecureBuffer& bytes)
{
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(4, size); ++back) {
        const auto byte = static_cast<unsigned char>(bytes.data()[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back)
            bytes.resize(size - back);
        return;
    }
}

} // namespace

TShownPane PaneFor(TPaneKind kind) noexcept
{
    switch (kind) {
    case TPaneKind::None:
        return TShownPane::None;
    case TPaneKind::Picture:
        return TShownPane::Picture;
    case TPaneKind::Html:
        return TShownPane::Html;
    case TPaneKind::Pdf:
        return TShownPane::Pdf;
    case TPaneKind::Rtf:
    case TPaneKind::Text:
        break;
    }
    return TShownPane::Text;
}

namespace {

// Beside "PW": the password there was confirmed by the instance that put it
// (typed twice alike), or proven by a decryption somewhere.
constexpr const char* kConfirmedKey = "PWOK";
constexpr const char* kConfirmed = "TRUE";
constexpr const char* kProven = "PROVEN";

} // namespace

TViewingCore::TViewingCore(QObject* parent) : QObject(parent)
{}

TSessionKeys TViewingCore::SharedKeys() const
{
    if (!shared_ || !shared_->IsOpen())
        return {};
    const std::string confirmed = shared_->Get(kConfirmedKey);
    return {shared_->Get("mHA"), shared_->Get("mCA"), SecureBuffer(shared_->Get("PW")),
            confirmed == kConfirmed || confirmed == kProven, confirmed == kProven};
}

void TViewingCore::TakeSharedKeys()
{
    const TSessionKeys keys = SharedKeys();
    session_.SetPassword(keys.Password.view());
    if (keys.Proven)
        session_.ProvePassword();
    else if (keys.Confirmed)
        session_.ConfirmPassword();
    sharedHashName_ = keys.HashName;
    sharedCipherName_ = keys.CipherName;
}

void TViewingCore::PublishKeys(const TSessionKeys& keys)
{
    if (!shared_ || !shared_->IsOpen())
        return;
    shared_->Set("PW", keys.Password.view());
    shared_->Set("mHA", keys.HashName);
    shared_->Set("mCA", keys.CipherName);
    shared_->Set(kConfirmedKey, keys.Password.empty() ? "" : keys.Proven ? kProven : keys.Confirmed ? kConfirmed : "");
    shared_->Publish();
}

void TViewingCore::PublishAlgorithms()
{
    if (!shared_ || !shared_->IsOpen())
        return;
    shared_->Set("mHA", session_.HashManager1().Algorithm());
    shared_->Set("mCA", session_.CipherName());
    shared_->Publish();
}

bool TViewingCore::View(const std::string& name)
{
    if (viewing_)
        return false;
    viewing_ = true;
    // A page the engine did not ask for is not kept for a later one.
    const TScopeExit done([this] {
        viewing_ = false;
        openedPage_.clear();
        openedPageSource_.clear();
    });
    if (!PathExists(name)) {
        emit FileGone(name);
        return false;
    }
    std::optional<TOpenedFile> opened = Open(name);
    if (!opened)
        return false;
    emit FileOpened(DescribeFile(name, opened->encrypted), PaneFor(opened->kind));
    shownBytes_.clear();
    switch (opened->kind) {
    case TPaneKind::Picture:
        emit ShowPicture(opened->bytes, opened->plainName,
                         PictureReaderExtension(KindTellingName(opened->plainName), opened->bytes.view()));
        break;
    case TPaneKind::Html:
        emit ShowPage(OpenPage(name, opened->encrypted));
        break;
    case TPaneKind::Pdf:
        emit ShowPdf(KeepShownBytes(std::move(opened->bytes)));
        break;
    default:
        emit ShowText(opened->bytes, opened->plainName);
        break;
    }
    return true;
}

std::optional<TOpenedFile> TViewingCore::Open(const std::string& name)
{
    CheckRegularFile(name);
    TOpenedFile opened;
    opened.encrypted = IsEncryptedName(name);
    const auto askPassword = [this, &name] { emit PasswordWanted(name); };
    // Without a password there is nothing to show: Cancel opens nothing.
    if (opened.encrypted && !session_.ReadyToDecrypt(askPassword))
        return std::nullopt;
    // The plain name tells the pane which reader takes the bytes; a name
    // without a kind of its own is shown as its plain bytes say.
    opened.plainName = ExtractFileName(opened.encrypted ? MapOutputName(name, "", false) : name);
    const std::optional<TPaneKind> kindByName = PaneKindByName(KindTellingName(opened.plainName));
    for (;;) {
        openedPage_.clear();
        openedPageSource_.clear();
        if (kindByName != TPaneKind::Html) {
            // A text is read no further than the text pane can show; a file
            // whose kind its bytes tell is read whole only when they tell
            // another kind.
            const bool mayBeText = !kindByName || kindByName == TPaneKind::Text;
            opened.bytes =
                readForView(name, opened.encrypted, mayBeText ? kTextPaneBytes : TViewingSession::kWholeFile);
            if (!kindByName && PaneKindByBytes(opened.bytes.view()) != TPaneKind::Text &&
                opened.bytes.size() == kTextPaneBytes)
                opened.bytes = readForView(name, opened.encrypted, TViewingSession::kWholeFile);
            if (opened.bytes.size() == kTextPaneBytes) {
                // An encrypted file is as long as its plain text.
                std::error_code error;
                opened.readInPart = std::filesystem::file_size(name, error) > kTextPaneBytes && !error;
                DropCutCharacter(opened.bytes);
            }
        } else if (opened.encrypted) {
            openedPage_ = readForView(name, true, TViewingSession::kWholeFile);
            openedPageSource_ = name;
        }
        if (!opened.encrypted ||
            checkDecrypted(name, opened.plainName, kindByName == TPaneKind::Html ? openedPage_ : opened.bytes))
            break;
        opened.bytes.clear();
        openedPage_.clear();
        openedPageSource_.clear();
        // Another try; Cancel leaves the password as it was.
        const unsigned asked = session_.PasswordGeneration();
        askPassword();
        if (session_.PasswordGeneration() == asked || !session_.HasPassword())
            return std::nullopt;
    }
    // A file that showed nothing does not become the current one.
    currentFile_ = name;
    currentReadInPart_ = opened.readInPart;
    emit CurrentFileTaken(DescribeFile(name, opened.encrypted));
    opened.kind = kindByName.value_or(PaneKindByBytes(opened.bytes.view()));
    currentKind_ = opened.kind;
    return opened;
}

SecureBuffer TViewingCore::readForView(const std::string& name, bool encrypted, std::size_t maxBytes)
{
    SecureBuffer bytes;
    // The other thread reads the password where it lies: no copy of it is
    // made for the way.
    const auto read = [&] {
        bytes = encrypted ? session_.Decrypt(name, session_.Password().view(), maxBytes)
                          : TViewingSession::ReadPlain(name, maxBytes);
    };
    try {
        RunOffGuiThread(read);
    } catch (const EThreadStart&) {
        // A read ends by itself: without a thread it holds the window for
        // as long as it takes, which is better than no file at all.
        read();
    }
    return bytes;
}

bool TViewingCore::checkDecrypted(const std::string& encrypted, const std::string& plainName, const SecureBuffer& bytes)
{
    const std::optional<TPlainKind> kind = PlainKindByName(plainName);
    if (!kind)
        return true;
    const std::string_view head = bytes.view().substr(0, kPlausibleHeadBytes);
    const std::string reason = ImplausibleReason(encrypted, plainName, head);
    if (reason.empty()) {
        if (ProvesPassword(*kind, head))
            provePassword();
        return true;
    }
    withdrawPassword();
    emit DecryptionRefused(ToQtFileName(reason));
    return false;
}

void TViewingCore::withdrawPassword()
{
    // Other files showed it right: this one is of another password, or
    // misnamed, or damaged.
    if (session_.PasswordProven())
        return;
    if (!shared_ || !shared_->IsOpen() || shared_->Get("PW") != session_.Password().view())
        return;
    shared_->Set("PW", "");
    shared_->Set(kConfirmedKey, "");
    shared_->Publish();
}

void TViewingCore::provePassword()
{
    if (session_.PasswordProven())
        return;
    session_.ProvePassword();
    if (shared_ && shared_->IsOpen() && shared_->Get("PW") == session_.Password().view()) {
        shared_->Set(kConfirmedKey, kProven);
        shared_->Publish();
    }
}

std::string TViewingCore::OpenPage(const std::string& name, bool encrypted)
{
    SetPageFolder(RemovePathSeparator(ExtractFilePath(name)));
    if (!encrypted) {
        session_.StandFor(name, {}); // the user asked for the plain file itself
        return name;
    }
    // A file of the plain name is left alone: the text comes from memory
    // (OnFileRequest).
    const std::string page = MapOutputName(name, "", false);
    session_.StandFor(page, name);
    return page;
}

const SecureBuffer& TViewingCore::KeepShownBytes(SecureBuffer bytes)
{
    shownBytes_ = std::move(bytes);
    return shownBytes_;
}

void TViewingCore::SetPageFolder(const std::string& folder)
{
    pageFolder_ = folder;
    emit PageFolderChanged(pageFolder_);
}

std::string TViewingCore::ResolveName(const std::string& src) const
{
    std::string path = src;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.starts_with('/'))
        path = pageFolder_ + "/" + path;
    return path;
}

TLinkStep TViewingCore::FollowLink(const std::string& target)
{
    const std::string source = session_.EncryptedSource(target);
    // Said where the user looks, instead of a click that does nothing.
    if (source.empty() && !PathExists(target))
        return {TLinkStep::Missing, target};
    const std::string file = source.empty() ? target : source;
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return {TLinkStep::CannotShow, target};
    const bool encrypted = IsEncryptedName(file);
    const std::string plainName = encrypted ? MapOutputName(file, "", false) : file;
    if (const std::optional<TPaneKind> kind = PaneKindByName(plainName)) {
        if (*kind != TPaneKind::Html || plainName != target || !engineOpensPage(target))
            return {TLinkStep::View, file};
        // The engine goes on and opens the page, from memory when encrypted.
        SetPageFolder(RemovePathSeparator(ExtractFilePath(target)));
        return {TLinkStep::Follow, target};
    }
    // A name without a dot (README, stored encrypted as README_mv) shows
    // as its bytes say, whatever they are, as opening it directly does.
    if (ExtractFileExt(plainName).empty())
        return {TLinkStep::View, file};
    if (encrypted && !session_.HasPassword())
        emit PasswordWanted(file);
    if (encrypted && !session_.HasPassword())
        return {TLinkStep::Declined, file};
    const SecureBuffer head = session_.Head(file, kLinkSniffBytes);
    if (!LinkedPaneKind(plainName, head.view()))
        return {TLinkStep::CannotShow, target};
    return {TLinkStep::View, file};
}

void TViewingCore::EnterHistory(const std::vector<std::string>& history, int index)
{
    if (index >= 0 && index < static_cast<int>(history.size()))
        SetPageFolder(RemovePathSeparator(ExtractFilePath(history[static_cast<std::size_t>(index)])));
}

QString TViewingCore::CaretText(int row, int column)
{
    return QStringLiteral("Row %1, Col %2").arg(row + 1).arg(column + 1);
}

QString TViewingCore::CutTextNote(qsizetype shown, qsizetype offered, bool readInPart)
{
    // Grouped the same in every locale, as the control's limit is told.
    const auto grouped = [](qsizetype count) {
        QString digits = QString::number(count);
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
            digits.insert(at, QLatin1Char(','));
        return digits;
    };
    // Only the part read was counted: the rest may hold any number.
    const QString of = readInPart ? QStringLiteral("more than ") : QString();
    return QStringLiteral("showing the first %1 of %2%3 characters").arg(grouped(shown), of, grouped(offered));
}

void TViewingCore::OnHotSpotClick(const std::string& src, bool& handled)
{
    // The anchor names a place in the page, not part of its file name.
    if (src.starts_with('#'))
        return;
    const std::string link = src.substr(0, src.find('#'));
    const TLinkStep step = FollowLink(expandLink_ ? expandLink_(link) : ResolveName(link));
    handled = step.kind != TLinkStep::Follow;
    if (step.kind == TLinkStep::Missing)
        emit StatusNote(ToQtFileName("Can't locate file: " + step.file));
    else if (step.kind == TLinkStep::CannotShow)
        emit StatusNote(ToQtFileName("Can't show: " + step.file));
    else if (step.kind == TLinkStep::View)
        emit ViewWanted(step.file);
}

SecureBuffer TViewingCore::ViewBytes(const std::string& name)
{
    return session_.ViewBytes(name, [this, &name] { emit PasswordWanted(name); });
}

bool TViewingCore::IsPictureFile(const std::string& name)
{
    return ShowsAsPicture(
        name, [this](const std::string& file) { return PaneKindByBytes(session_.Head(file, kPaneSniffBytes).view()); });
}

std::string TViewingCore::ShownFile(const std::string& page) const
{
    if (page.empty())
        return currentFile_;
    const std::string source = session_.EncryptedSource(page);
    return source.empty() ? page : source;
}

TFileStatus TViewingCore::DescribeFile(const std::string& shown, bool encrypted)
{
    const QString name = ToQtFileName(ExtractFileName(shown));
    return {QString::fromLatin1(kVersionCaption) + QStringLiteral(" - ") + name, ToQtFileName(shown), name,
            encrypted ? QStringLiteral("crypted") : QStringLiteral("not crypted")};
}

htmlview::TImageAnswer TViewingCore::OnImageRequest(const std::string& src)
{
    try {
        const std::string name = ResolveName(src);
        // A file bigger than any picture the page's budget admits shows as
        // missing before it is read (or decrypted) whole.
        if (session_.ServedSize(name) > kMaxPagePictureFileBytes)
            return htmlview::TImageAnswer::None();
        return htmlview::TImageAnswer::Of(ViewBytes(name));
    } catch (...) {
        return htmlview::TImageAnswer::None(); // a picture that cannot be had shows empty
    }
}

bool TViewingCore::OnFileRequest(const std::string& fileName, std::string* text)
{
    if (session_.EncryptedSource(fileName).empty())
        return false;
    if (text == nullptr)
        return true; // a picture: its bytes come with the picture request
    if (!openedPage_.empty() && session_.EncryptedSource(fileName) == openedPageSource_) {
        text->assign(openedPage_.view());
        openedPage_.clear();
        return true;
    }
    const SecureBuffer page = ViewBytes(fileName);
    text->assign(page.view());
    return true;
}

} // namespace morvel
