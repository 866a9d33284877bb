// Viewing: one file in the pane for its kind. An encrypted file is
// decrypted into wiping memory and every pane loads from there, so no plain
// byte of it is written to disk.

#include "app/encrypted_names.h"
#include "app/pane_choice.h"
#include "app/picture_pane.h"
#include "htmlview/images/image_cache.h"
#include "htmlview/widget/page_viewer.h"
#include "app/main_window.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "app/ui_hooks.h"
#include "app/version.h"
#include "components/base/file_utils.h"
#include "components/widgets/controls/status_bar.h"
#include "crypto/stream.h"
#include "imaging/picture_registry.h"

#include <QBuffer>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QScrollArea>
#include <QTextCursor>
#include <QToolTip>

#include <stdexcept>

namespace morvel {

namespace {

// Bytes the reader takes without a copy of its own; they stay the buffer's.
QByteArray rawBytes(const SecureBuffer& bytes)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

void TForm1::connectCore()
{
    // Answered at once, on the thread that asks, as a call would be: a
    // click's Handled and the password must be there when the core goes on.
    const auto direct = Qt::DirectConnection;
    connect(
        &core_, &TViewingCore::PasswordWanted, this, [this] { AskForPW(); }, direct);
    // Panel 1 is filled by the pane that shows the file, when it has a value.
    connect(
        &core_, &TViewingCore::CurrentFileTaken, this,
        [this](const TFileStatus& status) {
            SetStatus(status.path, QString(), status.crypted, std::nullopt, listPositionText());
        },
        direct);
    connect(
        &core_, &TViewingCore::PageFolderChanged, this,
        [this](const std::string& folder) { pageViewer1_->SetServerRoot(folder); }, direct);
    connect(
        &core_, &TViewingCore::HotSpotClicked, this,
        [this](const std::string& src, bool* handled) {
            Guarded(this, [&] { PageViewer1HotSpotClick(src, *handled); });
        },
        direct);
    connect(&core_, &TViewingCore::Processing, this, &TForm1::PageViewer1Processing, direct);
    connect(&core_, &TViewingCore::HotSpotCovered, this, &TForm1::PageViewer1HotSpotCovered, direct);
    connect(&core_, &TViewingCore::HistoryChanged, this, &TForm1::PageViewer1HistoryChange, direct);
}

void TForm1::ViewFile(const std::string& name)
{
    // A running job owns the cipher: a view now would re-key it mid-file.
    if (jobs_->Busy())
        return;
    if (!PathExists(name)) {
        navigator_.Forget(name);
        return;
    }
    const std::optional<TOpenedFile> opened = core_.Open(name);
    if (!opened)
        return;
    const TFileStatus status = TViewingCore::DescribeFile(name, opened->encrypted);
    setWindowTitle(status.caption);

    if (opened->kind != TPaneKind::Pdf) {
        pdf1_->hide();
        dropPdf();
    }

    if (opened->kind == TPaneKind::Picture) {
        showPicture(opened->bytes, opened->plainName, PictureReaderExtension(opened->plainName, opened->bytes.view()));
    } else {
        picturePane_->HideImage();
        menus_.info1->setText(status.name);
        if (opened->kind == TPaneKind::Html)
            showHtml(name, opened->encrypted);
        else if (opened->kind == TPaneKind::Pdf)
            showPdf(std::move(opened->bytes));
        else
            showText(opened->bytes, opened->plainName);
    }

    showListPosition();
}

void TForm1::showPicture(const SecureBuffer& bytes, const std::string& plainName, const std::string& extension)
{
    clearPanesBut(TPane::Picture);
    menus_.slideshow1->setText(QStringLiteral("&Slideshow"));
    memo1_->hide();
    pageViewer1_->hide();
    if (!picturePane_->Show(bytes, plainName, extension))
        ShowMessage(this, QStringLiteral("Wrong file format!"));
    FormResize();
    picturePane_->Image1()->show();
}

void TForm1::showHtml(const std::string& name, bool encrypted)
{
    clearPanesBut(TPane::Html);
    memo1_->hide();
    pageViewer1_->show();
    pageViewer1_->OpenHtmlFile(core_.OpenPage(name, encrypted));
}

void TForm1::showPdf(SecureBuffer bytes)
{
    clearPanesBut(TPane::Pdf);
    memo1_->hide();
    pageViewer1_->hide();
    dropPdf();
    // The document reads from memory for as long as it is shown.
    pdfBytes_ = rawBytes(core_.KeepShownBytes(std::move(bytes)));
    pdfBuffer_.setBuffer(&pdfBytes_);
    pdfBuffer_.open(QIODevice::ReadOnly);
    pdfDocument_->load(&pdfBuffer_);
    pdf1_->show();
}

void TForm1::showText(const SecureBuffer& bytes, const std::string& plainName)
{
    clearPanesBut(TPane::Text);
    menus_.slideshow1->setText(QStringLiteral("Auto&scroll"));
    pageViewer1_->hide();
    memo1_->show();
    LoadTextPane(*memo1_, bytes.view(), plainName);
    if (Options().Clear2RowText)
        ClearDoubleSpacing();
}

void TForm1::dropPdf()
{
    pdfDocument_->close();
    pdfBuffer_.close();
    pdfBuffer_.setBuffer(nullptr);
    pdfBytes_ = QByteArray();
    core_.DropShownBytes();
}

void TForm1::clearPanesBut(TPane shown)
{
    if (shown != TPane::Text) {
        memo1_->hide(); // first: a hidden pane's caret is no news for the status bar
        ClearTextPane(*memo1_);
    }
    if (shown != TPane::Html) {
        pageViewer1_->ClearDocument();
        htmlview::ImageCache().PurgeUnused(); // the page's pictures
    }
    if (shown != TPane::Pdf)
        dropPdf();
    if (shown != TPane::Picture)
        picturePane_->Clear();
}

void TForm1::ClearDoubleSpacing()
{
    const bool visible = memo1_->isVisible();
    memo1_->hide();
    morvel::ClearDoubleSpacing(*memo1_);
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

void TForm1::PageViewer1HotSpotClick(const std::string& link, bool& handled)
{
    // The anchor names a place in the page, not part of its file name.
    if (link.starts_with('#'))
        return;
    const TLinkStep step = core_.FollowLink(pageViewer1_->ExpandLinkFileName(link.substr(0, link.find('#'))));
    if (step.kind == TLinkStep::Missing) {
        handled = true;
        SetStatus(std::nullopt, ToQtFileName("Can't locate file: " + step.file));
    } else if (step.kind == TLinkStep::View) {
        handled = true;
        ViewFile(step.file);
    }
}

void TForm1::PageViewer1Processing(bool processingOn)
{
    if (!processingOn)
        describeShownPage();
}

void TForm1::PageViewer1HotSpotCovered(const std::string& src)
{
    // For showing only: a name that is no valid text cannot come back from it.
    pageViewer1_->setToolTip(QString::fromLocal8Bit(src.data(), static_cast<qsizetype>(src.size())));
    if (src.empty())
        QToolTip::hideText();
}

void TForm1::PageViewer1HistoryChange()
{
    const int index = pageViewer1_->HistoryItemIndex();
    const int count = static_cast<int>(pageViewer1_->HistoryFiles().size());
    menus_.forward1->setEnabled(index > 0);
    menus_.back1->setEnabled(index < count - 1);
}

// Back (+1) and Forward (-1): an entry whose file is encrypted is read
// from memory through the core.
void TForm1::stepHistory(int step)
{
    const int index = pageViewer1_->HistoryItemIndex() + step;
    const auto& history = pageViewer1_->HistoryFiles();
    if (index >= 0 && index < static_cast<int>(history.size()))
        core_.SetPageFolder(RemovePathSeparator(ExtractFilePath(history[static_cast<std::size_t>(index)])));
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
