// Viewing: one file in the pane for its kind, encrypted files through plain
// copies that live only while the pane loads them.

#include "app/encrypted_names.h"
#include "app/html_pane.h"
#include "app/main_window.h"
#include "app/plain_copy.h"
#include "app/qt_names.h"
#include "app/ui_hooks.h"
#include "app/version.h"
#include "components/file_utils.h"
#include "components/file_wipe.h"
#include "components/status_bar.h"
#include "crypto/stream.h"
#include "imaging/picture_registry.h"

#include <QFile>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QScrollArea>
#include <QTextCursor>
#include <QToolTip>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace morvel {

namespace {

int indexOf(const std::vector<std::string>& list, const std::string& name)
{
    const auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Reads a whole file into memory; false when it cannot be read. Opened by
// its bytes: a name that is no valid text does not survive a QString.
bool readWhole(const std::string& fileName, QByteArray& bytes)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    bytes = file.readAll();
    return true;
}

// Plain bytes in memory are zeroed before the memory is given back.
void wipeBytes(QByteArray& bytes)
{
    if (!bytes.isDetached())
        bytes = QByteArray();
    bytes.fill('\0');
    bytes.clear();
}

} // namespace

void TForm1::ViewFile(const std::string& name)
{
    // A running job owns the cipher: a view now would re-key it mid-file.
    if (busy_)
        return;
    const int pos = indexOf(fileList_, name);
    if (!PathExists(name)) {
        if (pos >= 0)
            fileList_.erase(fileList_.begin() + pos);
        return;
    }

    const bool encrypted = IsEncryptedName(name);
    if (encrypted) {
        if (!workDirProblem_.empty())
            throw std::runtime_error(workDirProblem_);
        // Without a password there is nothing to show: Cancel views nothing.
        if (currentPassword_.empty() && (!AskForPW() || currentPassword_.empty()))
            return;
    }

    currentFile_ = name;
    // Panel 1 is filled by the pane that shows the file, when it has a value.
    SetStatus(ToQtName(currentFile_), QString(), encrypted ? QStringLiteral("crypted") : QStringLiteral("not crypted"),
              std::nullopt, listPositionText());

    // The plain name tells the pane; the copy may carry another name when
    // the plain one is taken in the work folder.
    const std::string plainName = encrypted ? ExtractFileName(MapOutputName(name, "", false)) : ExtractFileName(name);
    TPlainCopy copy;
    std::string temp = name;
    if (encrypted && !IsHtmlName(plainName)) {
        cipherManager_.InitKey(currentPassword_.view());
        copy = TPlainCopy::CreateIn(workDir_, plainName);
        copy.DecodeFrom(cipherManager_, name);
        temp = copy.FileName();
    }

    setWindowTitle(QString::fromLatin1(kVersionCaption) + QStringLiteral(" - ") + ToQtName(ExtractFileName(currentFile_)));

    if (!IsPdfName(plainName)) {
        pdf1_->hide();
        dropPdf();
    }

    if (IsImageName(plainName)) {
        showPicture(temp, plainName, copy);
    } else {
        hideImage();
        info1_->setText(ToQtName(ExtractFileName(currentFile_)));
        if (IsHtmlName(plainName))
            showHtml(name, encrypted);
        else if (IsPdfName(plainName))
            showPdf(temp);
        else
            showText(temp);
    }

    copy.Wipe();
    showListPosition();
}

void TForm1::showPicture(const std::string& temp, const std::string& plainName, TPlainCopy& copy)
{
    slideshow1_->setText(QStringLiteral("&Slideshow"));
    memo1_->hide();
    pageViewer1_->hide();
    hideImage();

    QImage picture;
    try {
        picture = startAnimation(LoadPictureFromFile(ToQtName(temp)));
    } catch (...) {
        picture = QImage();
    }
    if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
        originalBitmap_ = picture.convertToFormat(QImage::Format_RGB32);
        image1_->setToolTip(ToQtName(plainName) + QStringLiteral(" (") + QString::number(picture.width()) +
                            QLatin1Char('x') + QString::number(picture.height()) + QLatin1Char(')'));
        zoomedFilterRow_ = -1;
        showZoomed(originalBitmap_);
    } else {
        copy.Wipe();
        ShowMessage(this, QStringLiteral("Wrong file format!"));
    }
    FormResize();
    image1_->show();
}

void TForm1::showHtml(const std::string& name, bool encrypted)
{
    memo1_->hide();
    pageViewer1_->show();
    pageSources_.clear();
    pageViewer1_->ServerRoot = RemovePathSeparator(ExtractFilePath(name));
    if (!encrypted) {
        pageViewer1_->OpenHtmlFile(name);
        return;
    }
    // Beside its encrypted page, so that the page's relative links resolve;
    // a file already there is never replaced, shown or wiped: the page is
    // then shown from the work folder.
    cipherManager_.InitKey(currentPassword_.view());
    std::string page = decodeBeside(name, MapOutputName(name, "", false));
    if (page.empty()) {
        TPlainCopy copy = TPlainCopy::CreateIn(workDir_, ExtractFileName(MapOutputName(name, "", false)));
        copy.DecodeFrom(cipherManager_, name);
        page = copy.Release();
        addPendingWipe(page);
        pageSources_[page] = name;
    }
    pageViewer1_->OpenHtmlFile(page);
}

void TForm1::showPdf(const std::string& temp)
{
    memo1_->hide();
    pageViewer1_->hide();
    dropPdf();
    // The document is read from memory, so the plain file can go at once.
    if (!readWhole(temp, pdfBytes_))
        throw EFileOpenError("Cannot open file \"" + temp + "\".");
    pdfBuffer_.setBuffer(&pdfBytes_);
    pdfBuffer_.open(QIODevice::ReadOnly);
    pdfDocument_->load(&pdfBuffer_);
    pdf1_->show();
}

void TForm1::showText(const std::string& temp)
{
    slideshow1_->setText(QStringLiteral("Auto&scroll"));
    pageViewer1_->hide();
    memo1_->show();
    LoadTextPane(*memo1_, temp);
    if (Clear2RowText)
        ClearDoubleSpacing();
}

void TForm1::dropPdf()
{
    pdfDocument_->close();
    pdfBuffer_.close();
    pdfBuffer_.setBuffer(nullptr);
    wipeBytes(pdfBytes_);
}

void TForm1::hideImage()
{
    stopAnimation();
    image1_->hide();
    image1_->resize(1, 1);
}

void TForm1::ClearDoubleSpacing()
{
    const bool visible = memo1_->isVisible();
    memo1_->hide();
    morvel::ClearDoubleSpacing(*memo1_);
    memo1_->moveCursor(QTextCursor::Start);
    memo1_->setVisible(visible);
    Memo1SelectionChange();
}

void TForm1::Clear2RowText1Click()
{
    ClearDoubleSpacing();
}

void TForm1::Memo1SelectionChange()
{
    // The caret of a text pane that is not shown says nothing.
    if (memo1_->isHidden())
        return;
    int row = 0;
    int column = 0;
    TextPaneCaret(*memo1_, row, column);
    SetStatus(std::nullopt, QStringLiteral("Row %1, Col %2").arg(row + 1).arg(column + 1));
}

std::string TForm1::decodeBeside(const std::string& encrypted, const std::string& plain)
{
    TPlainCopy copy = TPlainCopy::TryCreate(plain);
    if (!copy)
        return {};
    copy.DecodeFrom(cipherManager_, encrypted);
    const std::string name = copy.Release();
    addPendingWipe(name);
    pageSources_[name] = encrypted;
    return name;
}

void TForm1::addPendingWipe(const std::string& fileName)
{
    if (std::find(pendingWipes_.begin(), pendingWipes_.end(), fileName) == pendingWipes_.end())
        pendingWipes_.push_back(fileName);
}

void TForm1::wipePending()
{
    // Every plain page made for the viewer, not only the last one.
    std::vector<std::string> names;
    names.swap(pendingWipes_);
    for (const std::string& name : names) {
        try {
            WipeFile(name, 1);
        } catch (...) {
            ::unlink(name.c_str());
        }
    }
}

std::string TForm1::GetViewFileName(const std::string& name)
{
    std::string candidate = name;
    if (!PathExists(candidate))
        candidate = MapOutputName(name, "", true);
    if (!PathExists(candidate) || !IsEncryptedName(candidate))
        return name;
    if (!workDirProblem_.empty())
        throw std::runtime_error(workDirProblem_);
    if (currentPassword_.empty())
        AskForPW();
    if (currentPassword_.empty())
        return name;
    TPlainCopy copy = TPlainCopy::CreateIn(workDir_, ExtractFileName(MapOutputName(candidate, "", false)));
    cipherManager_.InitKey(currentPassword_.view());
    copy.DecodeFrom(cipherManager_, candidate);
    return copy.Release();
}

std::string TForm1::UrlToLocalPath(const std::string& src) const
{
    std::string path = src;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.starts_with('/'))
        path = pageViewer1_->ServerRoot + "/" + path;
    return path;
}

QIODevice* TForm1::PageViewer1ImageRequest(const std::string& src)
{
    imageRequestStream_.close();
    wipeBytes(imageRequestBytes_);
    const std::string path = UrlToLocalPath(src);
    std::string resolved;
    try {
        resolved = GetViewFileName(path);
        readWhole(resolved, imageRequestBytes_);
    } catch (...) {
        imageRequestBytes_.clear(); // an image that cannot be had shows empty
    }
    if (!resolved.empty() && resolved != path) {
        try {
            WipeFile(resolved, 1);
        } catch (...) {
            ::unlink(resolved.c_str());
        }
    }
    imageRequestStream_.setBuffer(&imageRequestBytes_);
    imageRequestStream_.open(QIODevice::ReadOnly);
    return &imageRequestStream_;
}

void TForm1::PageViewer1HotSpotClick(const std::string& link, bool& handled)
{
    (void)handled; // the viewer goes on and opens the plain file
    // The anchor names a place in the page, not part of its file name.
    if (link.starts_with('#'))
        return;
    const std::string target = pageViewer1_->ExpandLinkFileName(link.substr(0, link.find('#')));
    pageViewer1_->ServerRoot = RemovePathSeparator(ExtractFilePath(target));
    // Only what the viewer shows (pages and pictures) is decrypted.
    if (PathExists(target) || !htmlview::TPageViewer::ShowsLinkTarget(target))
        return;
    const std::string sibling = MapOutputName(target, "", true);
    if (!PathExists(sibling) || !IsEncryptedName(sibling))
        return;
    if (currentPassword_.empty())
        SetPassword1Click();
    if (currentPassword_.empty())
        return;
    cipherManager_.InitKey(currentPassword_.view());
    decodeBeside(sibling, MapOutputName(sibling, "", false));
}

void TForm1::PageViewer1Processing(bool processingOn)
{
    if (!processingOn) {
        wipePending();
        describeShownPage();
    }
}

void TForm1::PageViewer1HotSpotCovered(const QString& src)
{
    pageViewer1_->setToolTip(src);
    if (src.isEmpty())
        QToolTip::hideText();
}

void TForm1::PageViewer1HistoryChange()
{
    const int index = pageViewer1_->HistoryItemIndex();
    const int count = static_cast<int>(pageViewer1_->History().size());
    forward1_->setEnabled(index > 0);
    back1_->setEnabled(index < count - 1);
}

// Back (+1) and Forward (-1): the history entry is made viewable first when
// only its encrypted sibling is on disk.
void TForm1::stepHistory(int step)
{
    const int index = pageViewer1_->HistoryItemIndex() + step;
    const auto& history = pageViewer1_->History();
    const std::string entry =
        index >= 0 && index < static_cast<int>(history.size()) ? history[static_cast<std::size_t>(index)] : "";
    const std::string sibling = entry.empty() ? std::string() : MapOutputName(entry, "", true);
    if (!entry.empty() && !PathExists(entry) && PathExists(sibling) && IsEncryptedName(sibling)) {
        if (currentPassword_.empty())
            SetPassword1Click();
        if (!currentPassword_.empty()) {
            cipherManager_.InitKey(currentPassword_.view());
            decodeBeside(sibling, entry);
        }
    }
    pageViewer1_->SetHistoryItemIndex(index);
}

void TForm1::Zurck1Click()
{
    stepHistory(1);
}

void TForm1::Forward1Click()
{
    stepHistory(-1);
}

} // namespace morvel
