/*
 * Holds the main window: a black client area that stacks the picture, HTML, PDF and text panes, a
 * status bar with five panels, and the table-driven menus. The constructor creates the widgets and
 * helpers. FormCreate then runs the start: it tries to hand the arguments to a lingering instance
 * through the shared map, and otherwise reads settings, pushes them into timers, menus, placement
 * and panes, and opens a file or enters DDE mode according to the first argument. Option changes
 * from the dialog or the filter menu go to the core's options and are re-applied from there.
 * Closing is refused while a job or a decryption runs.
 */
#include "app/window/main_window.h"

#include "app/window/client_area.h"
#include "app/window/clipboard_guard.h"
#include "app/core/encrypted_names.h"
#include "htmlview/widget/page_viewer.h"
#include "app/dialogs/info_dialog.h"
#include "app/window/page_pane.h"
#include "app/window/pdf_pane.h"
#include "app/window/picture_pane.h"
#include "app/core/program_folder.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "app/window/start_settings.h"
#include "app/dialogs/ui_hooks.h"
#include "app/core/version.h"
#include "app/dialogs/whats_new_dialog.h"
#include "components/widgets/form_ex/form_ex.h"
#include "components/widgets/window/form_placement.h"
#include "components/widgets/dialogs/open_dialog.h"
#include "components/widgets/controls/status_bar.h"
#include "app/window/share_map_values.h"
#include "components/base/system_utils.h"
#include "imaging/gif/gif_picture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>

namespace morvel {

namespace {

// Passed to the page viewer's SetHistoryMaxCount.
constexpr int kHistoryLength = 10;

} // namespace

// The panes are created first because the menus' pop-up is attached to the picture pane's image
// right after Build.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kVersionCaption));
    resize(512, 583);
    setMouseTracking(true);

    createPanes();
    menus_.Build(*this);
    menus_.PopUpOn(picturePane_->Image1());
    createNavigation();
    createJobRunner();

    shareMap1_ = new TShareMap(this);
    // The core keeps only a raw pointer to these values; sharedValues_ owns them and wraps the map
    // created just before.
    sharedValues_ = std::make_unique<TShareMapValues>(*shareMap1_);
    core_.SetSharedValues(sharedValues_.get());
    formEx1_ = new TFormEx(this);
    formPlacement1_ = new TMvFormPlacement(this);
    formPlacement1_->SetActive(false); // until the start names the settings file
    formPlacement1_->SetOptions(fpPosition);
    openDialog1_ = new TMvOpenDialog2000(this);
    // The form's one-time-password object holds the values it was designed
    // with; nothing reads it.
    oneTimePassword1_.SetFormat(4196);
    oneTimePassword1_.SetChallenge("otp-RipeMD320 0 5D2E");
    connectInstanceEvents();
}

// Qt deletes child widgets in the QMainWindow destructor, which runs after TForm1's members, core_
// among them, have been destroyed. Panes that refer to the core are therefore deleted or detached
// here, while it still exists.
TForm1::~TForm1()
{
    delete picturePane_; // the core goes before the pane
    pdf1_->Clear();
    pageViewer1_->SetEvents(nullptr); // the core goes before the viewer
}

void TForm1::createPanes()
{
    client_ = new TClientArea(this);
    client_->setObjectName(QStringLiteral("ClientArea"));
    QPalette black = client_->palette();
    black.setColor(QPalette::Window, Qt::black);
    client_->setPalette(black);
    client_->setAutoFillBackground(true);
    client_->setMouseTracking(true);
    // The client area's events, like the page viewer's, go through this window's eventFilter.
    client_->installEventFilter(this);
    setCentralWidget(client_);

    createPicturePane();

    pageViewer1_ = new TPagePane(core_, client_);
    pageViewer1_->setObjectName(QStringLiteral("PageViewer1"));
    pageViewer1_->setMouseTracking(true);
    pageViewer1_->installEventFilter(this);
    pageViewer1_->hide();

    pdf1_ = new TPdfPane(client_);
    pdf1_->setObjectName(QStringLiteral("Pdf1"));
    pdf1_->hide();
    // Both connections are direct, so the PDF pane shows the document, and the core drops its
    // bytes, before the emitting call returns.
    connect(&core_, &TViewingCore::ShowPdf, pdf1_, &TPdfPane::Show, Qt::DirectConnection);
    connect(pdf1_, &TPdfPane::Released, &core_, &TViewingCore::DropShownBytes, Qt::DirectConnection);
    connectCore();

    memo1_ = CreateTextPane(client_);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->hide();
    connect(memo1_, &TTextPane::SelectionChange, this, &TForm1::Memo1SelectionChange);
    // The guard receives a predicate, not a value, so each check asks about whatever file is shown
    // at that moment.
    clipboard_ = new TClipboardGuard([this] { return IsEncryptedName(ShownFile()); }, this);

    statusBar_ = new TMvStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("MvStatusBar1"));
    // The file's name keeps its width (the whole of it is the bar's hint);
    // the other panels widen to show their whole text.
    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    statusBar_->SetPanels({{250}, {130, left, true}, {80, left, true}, {15, Qt::AlignCenter, true}, {50, left, true}});
    progress_ = new QProgressBar(statusBar_);
    progress_->setMaximumWidth(160);
    progress_->hide();
    // The progress bar overlays the status bar; it is hidden until a job shows it.
    statusBar_->SetOverlay(progress_);
    setStatusBar(statusBar_);
}

void TForm1::FormCreate(const QStringList& arguments)
{
    // Every start begins without a password.
    core_.Session().SetPassword({});

    // A start that handed its arguments over does nothing more: no settings are read, so settings_
    // stays null.
    if (startFromSharedMap(arguments))
        return;

    setWindowTitle(QString::fromLatin1(kVersionCaption));
    navigator_.Clear();

    settings_ = ReadStartSettings(ProgramFolder(), core_);
    applyTimerIntervals();
    applyStayOnTop();
    SetWorkDir(settings_->WorkDir);
    // Build checked the defaults; this shows the options just read from the settings.
    menus_.ShowChecks(Options());
    applyScrollBarPolicy();
    pageViewer1_->SetHistoryMaxCount(kHistoryLength);

    RestorePlacement(*formPlacement1_, *settings_);
    dde_->Listen();
    // A first argument without a leading '-' is a file to show. One starting with "-DDE" enters
    // DDE mode, and any other dash argument is ignored.
    if (!arguments.isEmpty() && !arguments.front().startsWith(QLatin1Char('-'))) {
        // ViewFile lets decryption errors propagate and Guarded catches them here. FillFileList
        // still gets the asked name for the case where no file ended up shown.
        Guarded(this, [this, &arguments] {
            const std::string file = FromQtFileName(arguments.front());
            ViewFile(file);
            FillFileList(file);
        });
    } else if (!arguments.isEmpty() && arguments.front().startsWith(QStringLiteral("-DDE"))) {
        dde_->EnterMode();
    }

    SetProcessPriority(BELOW_NORMAL_PRIORITY_CLASS);
    SetCurrentThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);
}

bool TForm1::startFromSharedMap(const QStringList& arguments)
{
    // If the map cannot be opened, or opening it throws, this instance runs on its own. If a
    // lingering instance takes the arguments, the start ends; otherwise this instance takes the
    // shared keys.
    try {
        if (!OpenInstanceMap(*shareMap1_))
            return false;
    } catch (const std::exception& e) {
        // Without the map this instance runs on its own.
        ShowMessage(this, QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (linger_->HandOver(arguments))
        return true;
    core_.TakeSharedKeys();
    return false;
}

void TForm1::applyScrollBarPolicy()
{
    picturePane_->ApplyScrollBarPolicy();
}

void TForm1::zoomToFitChanged()
{
    applyScrollBarPolicy();
    FormResize();
}

void TForm1::applyTimerIntervals()
{
    slideshow_->SlideTimer().setInterval(TSettings::IntervalMs(Options().SlideShowWait));
    slideshow_->ScrollTimer().setInterval(TSettings::IntervalMs(Options().AutoScrollTicks));
    linger_->Timer().setInterval(TSettings::IntervalMs(Options().RetainPW));
}

void TForm1::applyStayOnTop()
{
    // Changing window flags hides a visible window, so the flag is touched only on a real change,
    // and the window is shown again if it was visible.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == Options().StayInFront)
        return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, Options().StayInFront);
    if (visible)
        show();
}

QString TForm1::StatusText(int panel) const
{
    return statusBar_->PanelText(panel);
}

void TForm1::SetStatus(std::optional<QString> p0, std::optional<QString> p1, std::optional<QString> p2,
                       std::optional<QString> p3, std::optional<QString> p4)
{
    // Pointers to the five parameters let one loop set them; a nullopt leaves its panel unchanged.
    const std::array<std::optional<QString>*, 5> texts{&p0, &p1, &p2, &p3, &p4};
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i]->has_value())
            statusBar_->SetPanelText(static_cast<int>(i), **texts[i]);
    // The tooltip joins panels 0 and 1 because panel 0 keeps its fixed width and may cut the name
    // off.
    statusBar_->setToolTip(statusBar_->PanelText(0) + QLatin1Char(' ') + statusBar_->PanelText(1));
}

TForm1::TPane TForm1::ShownPane() const
{
    // The picture counts only if it holds an image, is visible within the client area and the
    // current file is of picture kind. The checks then fall through in the order HTML, PDF, text.
    if (picturePane_->ShowsImage() && picturePane_->isVisibleTo(client_) && ShowsPicture())
        return TPane::Picture;
    if (pageViewer1_->isVisibleTo(client_))
        return TPane::Html;
    if (pdf1_->isVisibleTo(client_))
        return TPane::Pdf;
    if (memo1_->isVisibleTo(client_))
        return TPane::Text;
    return TPane::None;
}

void TForm1::Options1Click()
{
    // A nullopt here means the dialog was cancelled and nothing changes.
    const std::optional<TViewOptions> chosen = Form_Options->Execute(Options());
    if (!chosen)
        return;
    // What the dialog does not show comes back as it went.
    Options() = *chosen;
    applyTimerIntervals();
    menus_.ShowChecks(Options());
    // settings_ is null when FormCreate returned early after a hand-over, so the settings object
    // is made here before writing.
    if (!settings_)
        settings_ = std::make_unique<TSettings>(ProgramFolder());
    settings_->WriteOptions(Options());
}

void TForm1::About1Click()
{
    RunModal(*InfoDlg);
}

void TForm1::Whatsnew1Click()
{
    RunModal(*WhatsNew);
}

void TForm1::FilterItemClick(int row)
{
    // An out-of-range row leaves both the options and the check marks unchanged.
    if (!menus_.CheckFilter(row))
        return;
    Options().ResampleFilterIndex = row;
    FormResize();
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        // On activation, a handed-over instance closes through a zero-delay timer, so the close
        // runs after this event's handling. Outside DDE mode the idle timer stops; in DDE mode the
        // window hides. On deactivation the window raises itself only when no window of this
        // application is active.
        if (isActiveWindow()) {
            // FormActivate
            if (linger_->HandedOver())
                QTimer::singleShot(0, this, &QWidget::close);
            else if (!dde_->Mode())
                dde_->IdleTimer().stop();
            else
                hide();
        } else if (Options().StayInFront && !QApplication::activeWindow()) {
            // FormDeactivate: another program's window took the focus.
            raise();
        }
    }
    if (event->type() == QEvent::WindowTitleChange) {
        // A name's byte that is no UTF-8 shows in the title as it does in the
        // status bar, not as the '?' the window manager would get.
        const QString shown = ShownFileNameText(windowTitle());
        // Setting the title raises another WindowTitleChange; the equality check ends that loop on
        // the second pass.
        if (shown != windowTitle())
            setWindowTitle(shown);
    }
    QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A job or a view's decryption runs inside this window's event
    // handling: the window stays until it has ended.
    if (jobs_->Busy() || core_.Viewing()) {
        event->ignore();
        return;
    }
    bool canClose = true;
    FormCloseQuery(canClose);
    // The slideshow stops even when the close query refuses.
    slideshow_->Stop();
    if (!canClose) {
        event->ignore();
        return;
    }
    // The animation stops before the base class accepts the close.
    core_.Picture().StopAnimation();
    QMainWindow::closeEvent(event);
}

} // namespace morvel
