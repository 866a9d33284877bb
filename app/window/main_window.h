#pragma once
// The main window: one file at a time in one of four panes (picture, HTML
// page, PDF document, text), the menus that open, step through, encrypt and
// decrypt files, and the five-panel status bar.

#include "app/window/dde_service.h"
#include "app/core/file_navigator.h"
#include "app/window/form_keys.h"
#include "app/core/image_zoom.h"
#include "app/window/main_menus.h"
#include "app/window/instance_linger.h"
#include "app/window/job_control.h"
#include "app/dialogs/options_dialog.h"
#include "app/window/page_pane.h"
#include "app/window/shown_file_actions.h"
#include "app/window/slideshow.h"
#include "app/window/text_pane.h"
#include "app/core/viewing_core.h"
#include "crypto/managers.h"
#include "crypto/one_time_password.h"
#include "crypto/secure_buffer.h"

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QProgressBar;

namespace morvel {

namespace htmlview {
class TPageViewer;
}

class TClipboardGuard;
class TCopyDlg;
class TEncryptDialog;
class TFormEx;
class TInfoDlg;
class TLists_Dlg;
class TMvFormPlacement;
class TMvOpenDialog2000;
class TMvStatusBar;
class TPicturePane;
class TPasswordDlg;
class TPdfPane;
class TSettings;
class TShareMap;
class TWhatsNew;
class TForm_Options;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    using TPane = TShownPane;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The forms made after this one; all are children of this window.
    TPasswordDlg* PasswordDlg = nullptr;
    TEncryptDialog* EncryptDialog = nullptr;
    TInfoDlg* InfoDlg = nullptr;
    TWhatsNew* WhatsNew = nullptr;
    TForm_Options* Form_Options = nullptr;
    TCopyDlg* CopyDlg = nullptr;
    TLists_Dlg* Lists_Dlg = nullptr;

    // The start: shared map, settings, menus, timers, work folder, command
    // line (without the program name) and priorities.
    void FormCreate(const QStringList& arguments);
    bool HandedOver() const { return linger_->HandedOver(); }
    bool DdeMode() const { return dde_->Mode(); }

    // Shows Name in the pane for its kind; an encrypted file is decrypted
    // into memory that the pane reads. Errors of the decryption propagate.
    void ViewFile(const std::string& name);
    void ClearDoubleSpacing();
    // The files of the shown file's folder; when none shows (its password
    // prompt was cancelled), those of the folder of Asked, the file the user
    // opened.
    void FillFileList(const std::string& asked = {});
    void ViewNextImage1Click();
    void ViewPreviousImage1Click();

    // Navigation, slideshow, autoscroll and the file lists
    // (main_window_navigation.cpp).
    void AddToList(int n);
    void FormKeyUp(int key, Qt::KeyboardModifiers modifiers = {});
    void FormMouseWheelDown();
    void FormMouseWheelUp();
    void Slideshow1Click();
    void Timer1Timer();
    void Timer_AutoScrollTimer();
    void Copy1Click();
    void Move1Click();
    void Delete1Click();
    void Lists1Click();
    TSlideshow& Slideshow() { return *slideshow_; }

    // The password prompt, naming File when it is for one; True on OK with
    // a password.
    bool AskForPW(const QString& caption = {}, const std::string& file = {});
    // One job over a file or folder tree. False when the user cancelled at a
    // replace question (or another job runs).
    bool DoEnDecode(const std::string& name, const std::string& outDir, bool encrypt);

    // Each given text replaces its panel (0 to 4).
    void SetStatus(std::optional<QString> p0, std::optional<QString> p1 = {}, std::optional<QString> p2 = {},
                   std::optional<QString> p3 = {}, std::optional<QString> p4 = {});
    void UpdateNameLabels(const std::string& previous, const std::string& current, const std::string& next);
    void FormResize();

    // What the HTML viewer tells the core that the window answers.
    void PageViewer1HotSpotClick(const std::string& src, bool& handled) { core_.OnHotSpotClick(src, handled); }
    void PageViewer1Processing(bool processingOn);
    void PageViewer1HotSpotCovered(const std::string& src) { pageViewer1_->ShowLinkHint(src); }
    void PageViewer1HistoryChange() { pageViewer1_->EnableHistorySteps(*menus_.back1, *menus_.forward1); }

    // State, for the other parts of the program and for tests.
    // The file ViewFile opened last; its kind sets the pane's behaviour.
    const std::string& CurrentFile() const { return core_.CurrentFile(); }
    // Whether CurrentFile went to the picture pane (by its name or its bytes).
    bool ShowsPicture() const { return core_.CurrentKind() == TPaneKind::Picture; }
    // What is shown, without the widgets.
    TViewingCore& Core() { return core_; }
    // The file the user sees: after a link, Back or Forward in a page the
    // page shown (for an encrypted page the encrypted file it stands for),
    // else CurrentFile. Delete, Copy, Move and the lists act on it.
    std::string ShownFile() const;
    const std::vector<std::string>& FileList() const { return navigator_.Files(); }
    TFileNavigator& Navigator() { return navigator_; }
    // The private subfolder of the configured folder (PrepareWorkFolder),
    // with a trailing '/'.
    const std::string& WorkDir() const { return core_.Session().WorkDir(); }
    // Takes Dir as the configured work folder: its private subfolder is
    // made or checked and emptied of what an earlier run left.
    void SetWorkDir(const std::string& dir) { core_.Session().SetWorkDir(dir); }
    void SetCurrentPassword(std::string_view password) { core_.Session().SetPassword(password); }
    bool HasPassword() const { return core_.Session().HasPassword(); }
    THashManager& HashManager1() { return core_.Session().HashManager1(); }
    TCipherManager& CipherManager1() { return core_.Session().CipherManager1(); }
    TMvStatusBar* MvStatusBar1() const { return statusBar_; }
    QString StatusText(int panel) const;
    TPane ShownPane() const;
    TPicturePane* PicturePane() const { return picturePane_; }
    TTextPane* Memo1() const { return memo1_; }
    TPdfPane* Pdf1() const { return pdf1_; }
    htmlview::TPageViewer* PageViewer1() const { return pageViewer1_; }
    bool FullScreenOn() const;

    // Settings of the panes (in memory; the options dialog writes them).
    TViewOptions& Options() { return core_.Options(); }
    TMainMenus& Menus() { return menus_; }

    // Menu handlers.
    void Open1Click();
    void Encrypt1Click();
    void Decrypt1Click();
    void SetPassword1Click();
    void Options1Click();
    void Exit1Click() { close(); }
    void About1Click();
    void Whatsnew1Click();
    // The option toggles: the menus have copied the check mark into Options.
    void AutoSize1Click() { FormResize(); }
    void Stayontop1Click() { applyStayOnTop(); }
    void ZoomInToFit1Click() { zoomToFitChanged(); }
    void ZoomOutToFit1Click() { zoomToFitChanged(); }
    // The names show from the next picture on.
    void ShowName1Click() {}
    void Showpreviousnextname1Click() {}
    void FilterItemClick(int row);
    void Fullscreen1Click();
    void HideStatus1Click();
    void Clear2RowText1Click();
    void Zurck1Click();
    void Forward1Click();
    void DDETimerTimer();

    // Instance hand-over and password retention (TLinger) and the DDE
    // commands (TDdeService), in main_window_handover.cpp.
    void FormCloseQuery(bool& canClose);
    void ShareMap1Update();
    // Fired: the linger is over, so the window closes and the program ends.
    void Timer2Timer(bool fired);
    TShareMap* ShareMap1() const { return shareMap1_; }
    const TOneTimePassword& OneTimePassword1() const { return oneTimePassword1_; }
    std::optional<std::string> SystemExecuteMacro(const std::vector<std::string>& msg);
    std::string RunDdeCommand(const std::vector<std::string>& msg);
    // The macro of a "-DDE MACRO" start that found no server: served here.
    void ExecuteOwnMacro(const std::string& macro, std::function<void(const std::string& reply)> done);

signals:
    // A lingering instance was brought back by another instance's start.
    void Woken();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createPanes();
    void applyScrollBarPolicy();
    void applyStayOnTop();
    void zoomToFitChanged();
    void applyTimerIntervals();
    // True when this start handed its argument to a lingering instance.
    bool startFromSharedMap(const QStringList& arguments);

    // Extension: the one the picture registry reads the bytes by.
    void showPicture(const SecureBuffer& bytes, const std::string& plainName, const std::string& extension);
    void connectCore();
    // Shows File that a link of the shown page leads to; when it shows in
    // another pane, Back returns to the page where it was.
    void showLinkedFile(const std::string& file);
    // Back and Forward step through the page history while a page shows;
    // from a file a link showed, Back returns to its page.
    void showHistorySteps();
    // The pane for a file the core opened shows, the others let go.
    void switchPanes(const TFileStatus& status, TPane shown);
    void showText(const SecureBuffer& bytes, const std::string& plainName);
    // No file is shown: the panes empty, and caption and panels name none.
    void showNothing();
    // The panes other than Shown hide and keep nothing of what they showed:
    // their content, its undo history and what the engine cached for it go.
    // The PDF pane lets go in any case: a document shown next is a new one.
    void clearPanesBut(TPane shown);
    void createPicturePane();
    void FormMouseMove(QObject* watched, const QPoint& globalPosition);
    void Memo1SelectionChange();

    void createJobRunner();
    void createNavigation();
    // Where Next and Previous step from: the file shown, else the one the
    // list was filled around.
    const std::string& steppingFrom() const;
    // Where CurrentFile stands in the file list: the position panel and the
    // name labels.
    void showListPosition();
    // Caption and panels name the page or picture the HTML pane shows now,
    // also after a link or Back and Forward.
    void describeShownPage();

    void connectInstanceEvents();
    // A lingering instance was woken: it shows what was handed over.
    void showHandedOver(const THandedOver& offer);

    TViewingCore core_;
    TFileNavigator navigator_;
    std::unique_ptr<TSettings> settings_;
    TShareMap* shareMap1_ = nullptr;
    std::unique_ptr<THandOverValues> sharedValues_; // over shareMap1_
    TFormEx* formEx1_ = nullptr;
    TMvFormPlacement* formPlacement1_ = nullptr;
    TMvOpenDialog2000* openDialog1_ = nullptr;
    TOneTimePassword oneTimePassword1_;
    TMvStatusBar* statusBar_ = nullptr;

    QWidget* client_ = nullptr;
    TPicturePane* picturePane_ = nullptr;
    TPagePane* pageViewer1_ = nullptr;
    TPdfPane* pdf1_ = nullptr;
    TTextPane* memo1_ = nullptr;
    QProgressBar* progress_ = nullptr;
    TJobControl* jobs_ = nullptr;
    TFormKeys* keys_ = nullptr;
    TSlideshow* slideshow_ = nullptr;
    std::unique_ptr<TShownFileActions> fileActions_;
    TLinger* linger_ = nullptr;
    TDdeService* dde_ = nullptr;
    TClipboardGuard* clipboard_ = nullptr;

    TMainMenus menus_;
    struct TLinkReturn {
        std::string page; // as ShownFile names it
        std::string file;
        htmlview::TSavedPosition position;
    };
    // While the file a link led to shows.
    std::optional<TLinkReturn> linkReturn_;
};

} // namespace morvel
