// Stepping through the folder of the file shown, the slideshow, the nine
// file lists, what the File menu does to the file shown, and what the
// panels say about where it stands.

#include "app/dialogs/copy_dialog.h"
#include "app/dialogs/lists_dialog.h"
#include "app/window/main_window.h"
#include "app/window/window_widening.h"
#include "app/dialogs/ui_hooks.h"
#include "components/widgets/controls/status_bar.h"
#include "htmlview/widget/page_viewer.h"

#include <QAction>

namespace morvel {

void TForm1::createNavigation()
{
    // Key hooks, in order: whether a picture is shown, next image, previous image, closing the
    // window, and adding the shown file to list n.
    keys_ = new TFormKeys(*this, {[this] { return ShowsPicture(); }, [this] { ViewNextImage1Click(); },
                                  [this] { ViewPreviousImage1Click(); }, [this] { close(); },
                                  [this](int list) { AddToList(list); }});
    // Slideshow hooks: the current file's kind, whether the Slideshow item is checked, stepping to
    // the next image, scrolling the text down a line, the rows per auto-scroll step, and a mark
    // written as the fourth status argument.
    slideshow_ = new TSlideshow({[this] { return core_.CurrentKind(); },
                                 [this] { return menus_.slideshow1->isChecked(); }, [this] { ViewNextImage1Click(); },
                                 [this] { memo1_->ScrollLineDown(); }, [this] { return Options().AutoScrollRows; },
                                 [this](const QString& mark) { SetStatus({}, {}, {}, mark); }},
                                this);
    fileActions_ = std::make_unique<TShownFileActions>(
        this, navigator_,
        TShownFileActions::THooks{[this] { return ShownFile(); },
                                  [this](const std::string& file, bool move) { return CopyDlg->Execute(file, move); },
                                  [this](const QString& text) { SetStatus({}, {}, {}, {}, text); },
                                  [this](const std::string& file) {
                                      // After a copy, move or delete hands back an empty name, the
                                      // window shows nothing; any other name is viewed through
                                      // Guarded.
                                      if (file.empty())
                                          showNothing();
                                      else
                                          Guarded(this, [this, &file] { ViewFile(file); });
                                  },
                                  [this](const std::string& file) {
                                      // This hook also refills the file list around the name it
                                      // views.
                                      Guarded(this, [this, &file] {
                                          ViewFile(file);
                                          FillFileList(file);
                                      });
                                  }});
    // Connects a timer signal to a member handler that runs through Guarded; the handler pointer
    // is captured by value, so each connection keeps its own.
    auto bind = [this](auto* sender, auto signal, void (TForm1::*handler)()) {
        connect(sender, signal, this, [this, handler] { Guarded(this, [this, handler] { (this->*handler)(); }); });
    };
    bind(&slideshow_->SlideTimer(), &QTimer::timeout, &TForm1::Timer1Timer);
    bind(&slideshow_->ScrollTimer(), &QTimer::timeout, &TForm1::Timer_AutoScrollTimer);
}

void TForm1::FillFileList(const std::string& asked)
{
    // A current file wins over the asked name. For example, with "a.jpg" current, asking for
    // "b.jpg" fills the list around "a.jpg"; only with no current file does "b.jpg" serve.
    const std::string& around = core_.CurrentFile().empty() ? asked : core_.CurrentFile();
    navigator_.Fill(around, [this](const std::string& name) { return core_.IsPictureFile(name); });
    showListPosition();
}

void TForm1::ViewNextImage1Click()
{
    // Steps from the current file or, with none, from the file the list was filled around; ShowAt
    // views the name at the new index.
    navigator_.ShowAt(navigator_.NextIndex(steppingFrom()), [this](const std::string& name) { ViewFile(name); });
}

void TForm1::ViewPreviousImage1Click()
{
    navigator_.ShowAt(navigator_.PreviousIndex(steppingFrom()), [this](const std::string& name) { ViewFile(name); });
}

const std::string& TForm1::steppingFrom() const
{
    return core_.CurrentFile().empty() ? navigator_.Around() : core_.CurrentFile();
}

void TForm1::FormKeyUp(int key, Qt::KeyboardModifiers modifiers)
{
    keys_->KeyUp(key, modifiers);
}

void TForm1::FormMouseWheelDown()
{
    keys_->WheelDown();
}

void TForm1::FormMouseWheelUp()
{
    keys_->WheelUp();
}

void TForm1::Slideshow1Click()
{
    slideshow_->Switch();
}

void TForm1::Timer1Timer()
{
    slideshow_->Step();
}

void TForm1::Timer_AutoScrollTimer()
{
    slideshow_->Scroll();
}

void TForm1::AddToList(int n)
{
    fileActions_->AddToList(n);
}

void TForm1::Copy1Click()
{
    fileActions_->CopyOrMove(false);
}

void TForm1::Move1Click()
{
    fileActions_->CopyOrMove(true);
}

void TForm1::Delete1Click()
{
    fileActions_->Delete();
}

void TForm1::Lists1Click()
{
    // Show, raise and activate bring the dialog to the front even when it is already open.
    Lists_Dlg->show();
    Lists_Dlg->raise();
    Lists_Dlg->activateWindow();
}

void TForm1::showListPosition()
{
    // The list position goes into the fifth status argument; in the text pane a cut-text note then
    // takes its place.
    const TListPosition position = navigator_.Position(core_.CurrentFile());
    SetStatus({}, {}, {}, {}, QString::fromStdString(position.text));
    // A cut text says so where the user looks for news of the file.
    if (ShownPane() == TPane::Text) {
        const TTextLength length = TextPaneLength(*memo1_);
        // The text counts as cut when fewer characters are shown than were offered (say 1000 of
        // 5000), or when the file was read only in part.
        if (length.offered > length.shown || core_.CurrentReadInPart()) {
            SetStatus({}, {}, {}, {},
                      TViewingCore::CutTextNote(length.shown, length.offered, core_.CurrentReadInPart()));
            // A long panel text widens the bar: the window widens with it.
            WidenForStatusBar(*this, *statusBar_);
        }
    }
    // The labels name the neighbours from the same position that gave the status text.
    UpdateNameLabels(position.previous, core_.CurrentFile(), position.next);
}

std::string TForm1::ShownFile() const
{
    // A hidden page viewer contributes no file, so the core has only an empty page name to go by.
    return core_.ShownFile(pageViewer1_->isHidden() ? std::string() : pageViewer1_->CurrentFile());
}

void TForm1::describeShownPage()
{
    const std::string& page = pageViewer1_->CurrentFile();
    // Nothing is described while the viewer is hidden or holds no page.
    if (pageViewer1_->isHidden() || page.empty())
        return;
    const std::string shown = ShownFile();
    // The flag is set when the file the core reports as shown differs from the viewer's own page.
    const TFileStatus status = TViewingCore::DescribeFile(shown, shown != page);
    // The path, the crypted mark and the list position of the shown file go into their panels; the
    // second argument is cleared.
    SetStatus(status.path, QString(), status.crypted, {}, QString::fromStdString(navigator_.Position(shown).text));
    setWindowTitle(status.caption);
    menus_.info1->setText(status.name);
}

} // namespace morvel
