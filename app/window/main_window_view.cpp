// Viewing: the core opens a file and says what its pane shows; the window
// switches to that pane, and the others let go of what they showed.

#include "app/window/main_window.h"
#include "app/core/version.h"
#include "app/window/clipboard_guard.h"
#include "app/window/pdf_pane.h"
#include "app/window/picture_pane.h"
#include "app/dialogs/ui_hooks.h"
#include "components/base/file_utils.h"
#include "components/widgets/encoding/qt_file_names.h"

#include <QAction>
#include <QLabel>

namespace morvel {

void TForm1::connectCore()
{
    // Answered at once, on the thread that asks, as a call would be: the
    // password must be there when the core goes on.
    const auto on = [this](auto signal, auto slot) { connect(&core_, signal, this, slot, Qt::DirectConnection); };
    on(&TViewingCore::PasswordWanted, [this](const std::string& file) { AskForPW({}, file); });
    on(&TViewingCore::DecryptionRefused, [this](const QString& text) { ShowMessage(this, text); });
    // Panel 1 is filled by the pane that shows the file, when it has a value.
    on(&TViewingCore::CurrentFileTaken, [this](const TFileStatus& status) {
        SetStatus(status.path, QString(), status.crypted, std::nullopt,
                  QString::fromStdString(navigator_.Position(core_.CurrentFile()).text));
    });
    on(&TViewingCore::FileGone, [this](const std::string& name) { navigator_.Forget(name); });
    on(&TViewingCore::FileOpened, &TForm1::switchPanes);
    on(&TViewingCore::ShowPicture, &TForm1::showPicture);
    on(&TViewingCore::ShowText, &TForm1::showText);
    on(&TViewingCore::ViewWanted, [this](const std::string& name) { Guarded(this, [&] { showLinkedFile(name); }); });
    on(&TViewingCore::StatusNote, [this](const QString& text) { SetStatus(std::nullopt, text); });
    on(&TViewingCore::Processing, &TForm1::PageViewer1Processing);
    on(&TViewingCore::HotSpotCovered, &TForm1::PageViewer1HotSpotCovered);
    on(&TViewingCore::HistoryChanged, &TForm1::PageViewer1HistoryChange);
}

void TForm1::ViewFile(const std::string& name)
{
    // A running job owns the cipher; a view under way refuses a second one
    // (a timer's, a hand-over's) by itself.
    if (jobs_->Busy())
        return;
    if (core_.View(name)) {
        linkReturn_.reset();
        showHistorySteps();
        showListPosition();
    }
}

void TForm1::showHistorySteps()
{
    if (ShownPane() == TPane::Html) {
        PageViewer1HistoryChange();
        return;
    }
    // A page's history is no way on from another pane; only back to the
    // page whose link led here.
    menus_.back1->setEnabled(linkReturn_.has_value());
    menus_.forward1->setEnabled(false);
}

void TForm1::showLinkedFile(const std::string& file)
{
    TLinkReturn back{ShownFile(), file, pageViewer1_->SavedPosition()};
    ViewFile(file);
    if (ShownPane() == TPane::Html || CurrentFile() != file)
        return;
    linkReturn_ = std::move(back);
    showHistorySteps();
}

void TForm1::switchPanes(const TFileStatus& status, TPane shown)
{
    setWindowTitle(status.caption);
    clearPanesBut(shown);
    if (shown != TPane::Picture)
        menus_.info1->setText(status.name);
}

void TForm1::showPicture(const SecureBuffer& bytes, const std::string& plainName, const std::string& extension)
{
    clearPanesBut(TPane::Picture);
    menus_.slideshow1->setText(QStringLiteral("&Slideshow"));
    if (!picturePane_->Show(bytes, plainName, extension)) {
        if (core_.Picture().Abandoned())
            return; // the program ends
        const TPictureRefusal& refusal = core_.Picture().Refusal();
        ShowMessage(this, refusal.kind != TPictureRefusal::None
                              ? PictureRefusalText(ToQtFileName(ExtractFileName(plainName)), refusal)
                              : QStringLiteral("Wrong file format!"));
    }
    FormResize();
    picturePane_->Image1()->show();
}

void TForm1::showText(const SecureBuffer& bytes, const std::string& plainName)
{
    menus_.slideshow1->setText(QStringLiteral("Auto&scroll"));
    if (const QString refusal = LoadTextPane(*memo1_, bytes.view(), plainName); !refusal.isEmpty())
        ShowMessage(this, refusal);
    if (Options().Clear2RowText)
        ClearDoubleSpacing();
}

void TForm1::clearPanesBut(TPane shown)
{
    clipboard_->Forget();
    if (shown != TPane::Text) {
        memo1_->hide(); // first: a hidden pane's caret is no news for the status bar
        ClearTextPane(*memo1_);
    }
    if (shown != TPane::Html)
        pageViewer1_->Drop();
    pdf1_->Clear(); // also a shown one: its bytes go, another document comes
    if (shown != TPane::Picture)
        picturePane_->Clear();
    pageViewer1_->setVisible(shown == TPane::Html);
    pdf1_->setVisible(shown == TPane::Pdf);
    memo1_->setVisible(shown == TPane::Text);
    // The shown pane takes the keys: PgDn or Ctrl+End scroll it without a
    // click into it first.
    if (QWidget* keys = shown == TPane::Text   ? static_cast<QWidget*>(memo1_)
                        : shown == TPane::Html ? static_cast<QWidget*>(pageViewer1_)
                        : shown == TPane::Pdf  ? static_cast<QWidget*>(pdf1_)
                                               : nullptr)
        keys->setFocus();
}

void TForm1::showNothing()
{
    core_.ForgetCurrentFile();
    clearPanesBut(TPane::None);
    setWindowTitle(QString::fromLatin1(kVersionCaption));
    menus_.info1->setText(QStringLiteral("Info"));
    SetStatus(QString(), QString(), QString());
    UpdateNameLabels({}, {}, {});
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
    SetStatus(std::nullopt, TViewingCore::CaretText(row, column));
}

void TForm1::PageViewer1Processing(bool processingOn)
{
    if (!processingOn)
        describeShownPage();
}

void TForm1::Zurck1Click()
{
    if (linkReturn_ && ShownPane() != TPane::Html && CurrentFile() == linkReturn_->file) {
        const TLinkReturn back = *linkReturn_;
        ViewFile(back.page);
        if (ShownPane() == TPane::Html)
            pageViewer1_->RestorePosition(back.position);
        return;
    }
    if (ShownPane() == TPane::Html)
        pageViewer1_->StepHistory(1);
}

void TForm1::Forward1Click()
{
    if (ShownPane() == TPane::Html)
        pageViewer1_->StepHistory(-1);
}

} // namespace morvel
