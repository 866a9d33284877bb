/*
 * Builds the main viewer window: a black client area holding picture, HTML page, PDF and text
 * panes, one shown at a time, plus a five-panel status bar with a progress overlay, a main menu
 * and a pop-up menu whose shortcuts stay live. The constructor only creates and wires widgets and
 * the shared map. FormCreate does the real start: it first tries to hand the arguments to a
 * lingering instance through the shared map and stops if that works; otherwise it reads the
 * settings into Options(), sets the timers, restores the placement and views the first argument.
 * Menu toggles write straight into Options() and re-lay the view. Closing is refused while a job
 * or a decryption runs, and FormCloseQuery may veto it.
 */
#include "app/main_window.h"

#include "app/copy_dialog.h"
#include "app/encrypt_dialog.h"
#include "app/encrypted_names.h"
#include "htmlview/widget/page_viewer.h"
#include "app/info_dialog.h"
#include "app/lists_dialog.h"
#include "app/options_dialog.h"
#include "app/page_pane.h"
#include "app/password_dialog.h"
#include "app/pdf_pane.h"
#include "app/picture_pane.h"
#include "app/program_folder.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "app/settings.h"
#include "app/ui_hooks.h"
#include "app/version.h"
#include "app/whats_new_dialog.h"
#include "components/widgets/form_ex/form_ex.h"
#include "components/base/file_utils.h"
#include "components/widgets/window/form_placement.h"
#include "components/widgets/dialogs/open_dialog.h"
#include "components/widgets/share_map/share_map.h"
#include "components/widgets/controls/status_bar.h"
#include "app/share_map_values.h"
#include "components/base/system_utils.h"
#include "imaging/gif/gif_picture.h"
#include "imaging/resample.h"

#include <QApplication>
#include <QActionGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>

namespace morvel {

namespace {

// Instances open the shared map under this name to find one another; the size is passed as the
// map's maximum size.
constexpr const char* kMapName = "Morvel_MemShare";
constexpr std::uint32_t kMapSize = 4096;
// Passed to the page viewer as the most entries its history keeps.
constexpr int kHistoryLength = 10;

// The panes fill the client area; only one of them shows at a time.
class TClientArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Every child is given the whole client rectangle, so the panes overlap and only their
    // visibility decides which one is seen.
    void resizeEvent(QResizeEvent* event) override
    {
        for (QObject* child : children())
            if (auto* pane = qobject_cast<QWidget*>(child))
                pane->setGeometry(rect());
        QWidget::resizeEvent(event);
    }
};

// An empty key sequence leaves the action without a shortcut; the menu owns the returned action.
QAction* addItem(QMenu* menu, const QString& text, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(text);
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

QAction* addToggle(QMenu* menu, const QString& text, const QKeySequence& shortcut = {})
{
    QAction* action = addItem(menu, text, shortcut);
    action->setCheckable(true);
    return action;
}

} // namespace

// The order matters: createMenus connects picturePane_->Image1(), so the panes must exist first,
// and buildFilterMenu fills filterMenu_, which createMenus makes.
TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(kVersionCaption));
    resize(512, 583);
    setMouseTracking(true);

    createPanes();
    createMenus();
    buildFilterMenu();
    createNavigation();
    createJobRunner();

    // The map is only created here; startFromSharedMap sets its name and size and opens it when
    // FormCreate runs. The core gets a raw pointer to the values, which the form owns.
    shareMap1_ = new TShareMap(this);
    sharedValues_ = std::make_unique<TShareMapValues>(*shareMap1_);
    core_.SetSharedValues(sharedValues_.get());
    formEx1_ = new TFormEx(this);
    formPlacement1_ = new TMvFormPlacement(this);
    formPlacement1_->SetActive(false); // until the start names the settings file
    formPlacement1_->SetOptions(fpPosition);
    openDialog1_ = new TMvOpenDialog2000(this);
    // This connects shareMap1_'s signals, so the map must already exist.
    connectInstanceEvents();
}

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
    // The form filters this widget's events and the page viewer's events as well.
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
    // With direct connections the pane shows the PDF, and the core drops its bytes, inside the
    // emitting call instead of later from the event queue.
    connect(&core_, &TViewingCore::ShowPdf, pdf1_, &TPdfPane::Show, Qt::DirectConnection);
    connect(pdf1_, &TPdfPane::Released, &core_, &TViewingCore::DropShownBytes, Qt::DirectConnection);
    connectCore();

    memo1_ = CreateTextPane(client_);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->hide();
    connect(memo1_, &TTextPane::SelectionChange, this, &TForm1::Memo1SelectionChange);

    statusBar_ = new TMvStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("MvStatusBar1"));
    // The file's name keeps its width (the whole of it is the bar's hint);
    // the other panels widen to show their whole text.
    constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // These are panels 0 to 4, the indexes SetStatus and StatusText use. Panel 0 stays 250 wide;
    // the other four carry the widen flag.
    statusBar_->SetPanels({{250}, {130, left, true}, {80, left, true}, {15, Qt::AlignCenter, true}, {50, left, true}});
    progress_ = new QProgressBar(statusBar_);
    progress_->setMaximumWidth(160);
    progress_->hide();
    statusBar_->SetOverlay(progress_);
    setStatusBar(statusBar_);
}

void TForm1::createMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    open1_ = addItem(file, QStringLiteral("&Open"));
    encrypt1_ = addItem(file, QStringLiteral("&Encrypt"));
    decrypt1_ = addItem(file, QStringLiteral("&Decrypt"));
    file->addSeparator();
    copy1_ = addItem(file, QStringLiteral("Copy"), Qt::Key_F5);
    move1_ = addItem(file, QStringLiteral("Move"), Qt::Key_F6);
    delete1_ = addItem(file, QStringLiteral("Delete"), Qt::Key_Delete);
    file->addSeparator();
    setPassword1_ = addItem(file, QStringLiteral("Set Password"));
    QAction* options1 = addItem(file, QStringLiteral("O&ptions"), Qt::Key_F2);
    lists1_ = addItem(file, QStringLiteral("&Lists"), Qt::Key_F3);
    file->addSeparator();
    QAction* exit1 = addItem(file, QStringLiteral("E&xit"));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    next1_ = addItem(view, QStringLiteral("&Next"), QKeySequence(Qt::CTRL | Qt::Key_N));
    previous1_ = addItem(view, QStringLiteral("&Previous"), QKeySequence(Qt::CTRL | Qt::Key_B));

    QMenu* info = menuBar()->addMenu(QStringLiteral("&Info"));
    QAction* about1 = addItem(info, QStringLiteral("&About"));
    QAction* whatsnew1 = addItem(info, QStringLiteral("&What's new?"));

    popupMenu1_ = new QMenu(this);
    popupMenu1_->setObjectName(QStringLiteral("PopupMenu1"));
    viewNextImage1_ = addItem(popupMenu1_, QStringLiteral("View &Next"));
    viewPreviousImage1_ = addItem(popupMenu1_, QStringLiteral("&View Previous"));
    popupMenu1_->addSeparator();
    QMenu* image = popupMenu1_->addMenu(QStringLiteral("Image"));
    autoSize1_ = addToggle(image, QStringLiteral("&AutoSize"));
    zoomOutToFit1_ = addToggle(image, QStringLiteral("Zoom &out to fit"));
    zoomInToFit1_ = addToggle(image, QStringLiteral("Zoom &in to fit"));
    showName1_ = addToggle(image, QStringLiteral("Show name"));
    showPreviousNextName1_ = addToggle(image, QStringLiteral("Show previous/next name"));
    popupMenu1_->addSeparator();
    fullscreen1_ = addToggle(popupMenu1_, QStringLiteral("&Fullscreen"), Qt::Key_F12);
    hideStatus1_ = addToggle(popupMenu1_, QStringLiteral("&Hide Status"), Qt::Key_F11);
    QAction* clear2RowText1 = addItem(popupMenu1_, QStringLiteral("Clear 2 row text"), Qt::Key_F8);
    stayOnTop1_ = addToggle(popupMenu1_, QStringLiteral("Stay on &top"));
    popupMenu1_->addSeparator();
    slideshow1_ = addToggle(popupMenu1_, QStringLiteral("&Slideshow"), Qt::Key_F9);
    filterMenu_ = popupMenu1_->addMenu(QStringLiteral("&Filter"));
    popupMenu1_->addSeparator();
    setPassword2_ = addItem(popupMenu1_, QStringLiteral("Set &Password"));
    popupMenu1_->addSeparator();
    info1_ = addItem(popupMenu1_, QStringLiteral("Info"));
    popupMenu1_->addSeparator();
    back1_ = addItem(popupMenu1_, QStringLiteral("Back"));
    forward1_ = addItem(popupMenu1_, QStringLiteral("Forward"));
    popupMenu1_->addSeparator();
    QAction* exit2 = addItem(popupMenu1_, QStringLiteral("E&xit"));
    back1_->setEnabled(false);
    forward1_->setEnabled(false);

    // The pop-up's shortcuts work while the pop-up is closed.
    addActions(popupMenu1_->actions());
    // QMenu::actions() lists a submenu only by its menu action, not by its items, so the Image
    // items are added separately for their shortcuts to work.
    addActions(image->actions());
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The cursor position is used instead of the widget-relative point, because the request can
    // come from the form or from the image widget, each with its own coordinates.
    auto popup = [this](const QPoint&) { popupMenu1_->popup(QCursor::pos()); };
    connect(this, &QWidget::customContextMenuRequested, this, popup);
    connect(picturePane_->Image1(), &QWidget::customContextMenuRequested, this, popup);

    // Every menu handler runs inside Guarded, the same wrapper the filter items and the start use.
    // Several actions share one handler, for example both Next items.
    auto bind = [this](QAction* action, void (TForm1::*handler)()) {
        connect(action, &QAction::triggered, this,
                [this, handler] { Guarded(this, [this, handler] { (this->*handler)(); }); });
    };
    bind(open1_, &TForm1::Open1Click);
    bind(encrypt1_, &TForm1::Encrypt1Click);
    bind(decrypt1_, &TForm1::Decrypt1Click);
    bind(setPassword1_, &TForm1::SetPassword1Click);
    bind(options1, &TForm1::Options1Click);
    bind(setPassword2_, &TForm1::SetPassword1Click);
    bind(exit1, &TForm1::Exit1Click);
    bind(exit2, &TForm1::Exit1Click);
    bind(next1_, &TForm1::ViewNextImage1Click);
    bind(previous1_, &TForm1::ViewPreviousImage1Click);
    bind(viewNextImage1_, &TForm1::ViewNextImage1Click);
    bind(viewPreviousImage1_, &TForm1::ViewPreviousImage1Click);
    bind(about1, &TForm1::About1Click);
    bind(whatsnew1, &TForm1::Whatsnew1Click);
    bind(autoSize1_, &TForm1::AutoSize1Click);
    bind(zoomOutToFit1_, &TForm1::ZoomOutToFit1Click);
    bind(zoomInToFit1_, &TForm1::ZoomInToFit1Click);
    bind(showName1_, &TForm1::ShowName1Click);
    bind(showPreviousNextName1_, &TForm1::Showpreviousnextname1Click);
    bind(fullscreen1_, &TForm1::Fullscreen1Click);
    bind(hideStatus1_, &TForm1::HideStatus1Click);
    bind(clear2RowText1, &TForm1::Clear2RowText1Click);
    bind(stayOnTop1_, &TForm1::Stayontop1Click);
    bind(back1_, &TForm1::Zurck1Click);
    bind(forward1_, &TForm1::Forward1Click);
}

// This runs twice: in the constructor with default options and again after readSettings, so the
// check mark follows the stored index. The old items and group are deleted first so a second call
// does not duplicate the entries.
void TForm1::buildFilterMenu()
{
    for (QAction* item : filterMenuItems_)
        delete item;
    filterMenuItems_.clear();
    delete filterGroup_;
    // A QActionGroup is exclusive by default, so checking one filter unchecks the others.
    filterGroup_ = new QActionGroup(filterMenu_);
    for (std::size_t row = 0; row < ResamplingFilterTable.size(); ++row) {
        QAction* item = addToggle(filterMenu_, QString::fromLatin1(ResamplingFilterTable[row].name));
        item->setData(static_cast<int>(row));
        // If ResampleFilterIndex is 2, only the third row's item starts checked.
        item->setChecked(static_cast<int>(row) == Options().ResampleFilterIndex);
        filterGroup_->addAction(item);
        // The row is copied into an int so the lambda captures a value rather than the loop
        // variable.
        const int tag = static_cast<int>(row);
        connect(item, &QAction::triggered, this, [this, tag] { Guarded(this, [this, tag] { FilterItemClick(tag); }); });
        filterMenuItems_.push_back(item);
    }
}

void TForm1::FormCreate(const QStringList& arguments)
{
    // The password is cleared before anything else; startFromSharedMap may then take the shared
    // keys from another instance.
    core_.Session().SetPassword({});

    bool handOver = false;
    startFromSharedMap(arguments, handOver);
    // Another instance took the argument, so this one reads no settings and shows nothing.
    if (handOver)
        return;

    setWindowTitle(QString::fromLatin1(kVersionCaption));
    navigator_.Clear();

    settings_ = std::make_unique<TSettings>(ProgramFolder());
    // These defaults stand until chooseAlgorithms, which may replace them from the settings or
    // from the names other instances share.
    HashManager1().SetAlgorithm("Ripe Message Digest 320");
    CipherManager1().SetAlgorithm("RC6");
    readSettings();
    buildFilterMenu();
    chooseAlgorithms();

    slideshow_->SlideTimer().setInterval(TSettings::IntervalMs(Options().SlideShowWait));
    slideshow_->ScrollTimer().setInterval(TSettings::IntervalMs(Options().AutoScrollTicks));
    linger_->Timer().setInterval(TSettings::IntervalMs(Options().RetainPW));
    applyStayOnTop();

    // An empty configured folder falls back to the settings' default folder.
    SetWorkDir(configuredWorkDir_.empty() ? settings_->DefaultWorkDir() : configuredWorkDir_);

    showOptionChecks();
    applyScrollBarPolicy();
    pageViewer1_->SetHistoryMaxCount(kHistoryLength);

    try {
        formPlacement1_->SetIniFileName(settings_->IniFileName());
        // The ini file is named before the placement is activated and restored, since the
        // constructor left it inactive for lack of a name.
        formPlacement1_->SetActive(true);
        formPlacement1_->RestorePlacement();
    } catch (...) {
        // A placement that cannot be read leaves the window where it is.
    }

    dde_->Listen();
    // A first argument without a leading '-' is a file to view. Any argument beginning with "-DDE"
    // enters DDE mode, and other dash arguments are ignored.
    if (!arguments.isEmpty() && !arguments.front().startsWith(QLatin1Char('-'))) {
        Guarded(this, [this, &arguments] {
            ViewFile(FromQtFileName(arguments.front()));
            FillFileList();
        });
    } else if (!arguments.isEmpty() && arguments.front().startsWith(QStringLiteral("-DDE"))) {
        dde_->EnterMode();
    }

    // The priority is lowered last, after the first file is already shown.
    SetProcessPriority(BELOW_NORMAL_PRIORITY_CLASS);
    SetCurrentThreadPriority(THREAD_PRIORITY_BELOW_NORMAL);
}

// stop tells FormCreate whether this instance should end at once because a lingering one took
// over.
void TForm1::startFromSharedMap(const QStringList& arguments, bool& stop)
{
    stop = false;
    shareMap1_->SetMapName(kMapName);
    shareMap1_->SetMaxSize(kMapSize);
    shareMap1_->SetAutoSynchronize(false);
    shareMap1_->SetOpenMapWhen(omOnCreate);
    try {
        // If opening the map fails, the message is shown and stop stays false.
        shareMap1_->Loaded();
    } catch (const std::exception& e) {
        // Without the map this instance runs on its own.
        ShowMessage(this, QString::fromLocal8Bit(e.what()));
        return;
    }
    // The map did not exist before, so no other instance runs: there is nobody to hand over to and
    // no keys to take.
    if (!shareMap1_->MapExisted())
        return;
    if (linger_->HandOver(arguments)) {
        stop = true;
        return;
    }
    // Another instance is running but did not take the argument, so this one uses the password
    // keys it published.
    core_.TakeSharedKeys();
}

void TForm1::readSettings()
{
    settings_->Read();
    Options().AutoSize = settings_->AutoSize;
    Options().StayInFront = settings_->StayInFront;
    Options().ZoomInToFit = settings_->ZoomInToFit;
    Options().ZoomOutToFit = settings_->ZoomOutToFit;
    Options().Clear2RowText = settings_->Clear2RowText;
    Options().AutoScrollRows = settings_->AutoScrollRows;
    Options().AutoScrollTicks = settings_->AutoScrollTicks;
    Options().ShowImageName = settings_->ShowImageName;
    Options().ShowImageNextName = settings_->ShowImageNextName;
    Options().RetainPW = settings_->RetainPW;
    Options().SlideShowWait = settings_->SlideShowWait;
    // The menu's filter index comes from the Filter entry; the work folder is kept aside for
    // SetWorkDir.
    Options().ResampleFilterIndex = settings_->Filter;
    configuredWorkDir_ = settings_->WorkDir;
}

void TForm1::chooseAlgorithms()
{
    // The algorithms are published to other instances only when ChooseAlgorithms reports true.
    if (settings_->ChooseAlgorithms(HashManager1(), CipherManager1(), core_.SharedHashName(), core_.SharedCipherName()))
        core_.PublishAlgorithms();
}

void TForm1::SetWorkDir(const std::string& dir)
{
    core_.Session().SetWorkDir(dir);
}

void TForm1::showOptionChecks()
{
    autoSize1_->setChecked(Options().AutoSize);
    stayOnTop1_->setChecked(Options().StayInFront);
    zoomInToFit1_->setChecked(Options().ZoomInToFit);
    zoomOutToFit1_->setChecked(Options().ZoomOutToFit);
    showName1_->setChecked(Options().ShowImageName);
    showPreviousNextName1_->setChecked(Options().ShowImageNextName);
}

void TForm1::applyScrollBarPolicy()
{
    picturePane_->ApplyScrollBarPolicy();
}

void TForm1::applyStayOnTop()
{
    // Changing a window flag hides a visible top-level widget in Qt, so nothing is done when the
    // flag already matches. After a real change, a window that was visible is shown again.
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

// A nullopt argument leaves its panel unchanged, while an empty string clears it. For example,
// SetStatus(std::nullopt, "x") changes only panel 1.
void TForm1::SetStatus(std::optional<QString> p0, std::optional<QString> p1, std::optional<QString> p2,
                       std::optional<QString> p3, std::optional<QString> p4)
{
    const std::array<std::optional<QString>*, 5> texts{&p0, &p1, &p2, &p3, &p4};
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i]->has_value())
            statusBar_->SetPanelText(static_cast<int>(i), **texts[i]);
    // Panel 0 has a fixed width, so the tooltip repeats panels 0 and 1 in full, joined by a space.
    statusBar_->setToolTip(statusBar_->PanelText(0) + QLatin1Char(' ') + statusBar_->PanelText(1));
}

// The checks run in priority order. isVisibleTo(client_) is relative to the client area, so the
// answer holds while the whole window is hidden.
TForm1::TPane TForm1::ShownPane() const
{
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
    // A nullopt result means the dialog was cancelled, and nothing changes.
    if (const std::optional<TViewOptions> chosen = Form_Options->Execute(core_.Options()))
        applyViewOptions(*chosen);
}

void TForm1::applyViewOptions(const TViewOptions& options)
{
    Options().AutoSize = options.AutoSize;
    Options().StayInFront = options.StayInFront;
    Options().ZoomInToFit = options.ZoomInToFit;
    Options().ZoomOutToFit = options.ZoomOutToFit;
    Options().ShowImageName = options.ShowImageName;
    Options().ShowImageNextName = options.ShowImageNextName;
    Options().Clear2RowText = options.Clear2RowText;
    Options().SlideShowWait = options.SlideShowWait;
    Options().AutoScrollTicks = options.AutoScrollTicks;
    Options().AutoScrollRows = options.AutoScrollRows;
    slideshow_->ScrollTimer().setInterval(TSettings::IntervalMs(Options().AutoScrollTicks));
    slideshow_->SlideTimer().setInterval(TSettings::IntervalMs(Options().SlideShowWait));
    showOptionChecks();

    // settings_ is created if absent so that WriteOptions has a target. The filter index is not
    // written here; Timer2Timer saves it with the algorithms.
    if (!settings_)
        settings_ = std::make_unique<TSettings>(ProgramFolder());
    settings_->AutoSize = Options().AutoSize;
    settings_->StayInFront = Options().StayInFront;
    settings_->ZoomInToFit = Options().ZoomInToFit;
    settings_->ZoomOutToFit = Options().ZoomOutToFit;
    settings_->Clear2RowText = Options().Clear2RowText;
    settings_->ShowImageName = Options().ShowImageName;
    settings_->ShowImageNextName = Options().ShowImageNextName;
    settings_->SlideShowWait = Options().SlideShowWait;
    settings_->AutoScrollRows = Options().AutoScrollRows;
    settings_->AutoScrollTicks = Options().AutoScrollTicks;
    settings_->WriteOptions();
}

void TForm1::Exit1Click()
{
    close();
}

void TForm1::About1Click()
{
    RunModal(*InfoDlg);
}

void TForm1::Whatsnew1Click()
{
    RunModal(*WhatsNew);
}

void TForm1::AutoSize1Click()
{
    // Qt has already toggled the check state when triggered fires, so the action's state is the
    // new value.
    Options().AutoSize = autoSize1_->isChecked();
    FormResize();
}

void TForm1::Stayontop1Click()
{
    Options().StayInFront = stayOnTop1_->isChecked();
    applyStayOnTop();
}

void TForm1::ZoomInToFit1Click()
{
    Options().ZoomInToFit = zoomInToFit1_->isChecked();
    // The scroll bar policy depends on the fit options, so it is applied again before the new
    // layout.
    applyScrollBarPolicy();
    FormResize();
}

void TForm1::ZoomOutToFit1Click()
{
    Options().ZoomOutToFit = zoomOutToFit1_->isChecked();
    applyScrollBarPolicy();
    FormResize();
}

void TForm1::ShowName1Click()
{
    Options().ShowImageName = showName1_->isChecked();
}

void TForm1::Showpreviousnextname1Click()
{
    Options().ShowImageNextName = showPreviousNextName1_->isChecked();
}

void TForm1::FilterItemClick(int row)
{
    // Rows outside the built menu are ignored.
    if (row < 0 || row >= static_cast<int>(filterMenuItems_.size()))
        return;
    // Inside the exclusive group, checking this item unchecks the previous one.
    filterMenuItems_[static_cast<std::size_t>(row)]->setChecked(true);
    Options().ResampleFilterIndex = row;
    // The resize shows the picture again, resampled with the new filter.
    FormResize();
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange) {
        // A handed-over instance closes from the event queue rather than inside the activation
        // event. In DDE mode, activation hides the window again.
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
    QMainWindow::changeEvent(event);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A job or a view's decryption runs inside this window's event
    // handling: the window stays until it has ended.
    if (jobs_->Busy() || core_.Viewing()) {
        // Ignoring the event keeps the window open and skips FormCloseQuery.
        event->ignore();
        return;
    }
    bool canClose = true;
    // FormCloseQuery can veto the close so the instance lingers hidden. The slideshow stops in
    // both cases.
    FormCloseQuery(canClose);
    slideshow_->Stop();
    if (!canClose) {
        event->ignore();
        return;
    }
    // The animation stops only when the close really goes ahead.
    core_.Picture().StopAnimation();
    QMainWindow::closeEvent(event);
}

TForm1* CreateApplicationForms()
{
    // The dialogs are parented to form1, so Qt deletes them with it. CopyDlg must exist before
    // Lists_Dlg, which takes a reference to it.
    auto* form1 = new TForm1;
    form1->PasswordDlg = new TPasswordDlg(form1);
    form1->EncryptDialog = new TEncryptDialog(form1);
    form1->InfoDlg = new TInfoDlg(form1);
    form1->WhatsNew = new TWhatsNew(form1);
    form1->Form_Options = new TForm_Options(form1);
    form1->CopyDlg = new TCopyDlg(form1);
    form1->Lists_Dlg = new TLists_Dlg(form1->Navigator(), form1->Core(), *form1->CopyDlg, form1);
    // A file chosen in the lists is shown in the main window through ViewFile.
    form1->Lists_Dlg->OnView = [form1](const std::string& name) { form1->ViewFile(name); };
    return form1;
}

} // namespace morvel
