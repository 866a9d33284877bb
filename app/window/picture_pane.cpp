#include "app/window/picture_pane.h"

#include "app/core/encrypted_names.h"
#include "app/core/shown_picture.h"
#include "app/core/viewing_core.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "components/base/file_utils.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

namespace morvel {

namespace {

// The picture label draws what the core shows straight from its pixels, the
// part in sight only: a pixmap of it would be a second full copy of a photo
// of hundreds of megabytes.
class TPictureLabel : public QLabel {
public:
    TPictureLabel(const TShownPicture& picture, QWidget* parent) : QLabel(parent), picture_(picture) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QImage& zoomed = picture_.Zoomed();
        if (zoomed.isNull())
            return;
        QPainter painter(this);
        const QRect part = event->rect() & zoomed.rect();
        painter.drawImage(part.topLeft(), zoomed, part);
    }

private:
    const TShownPicture& picture_;
};

} // namespace

TPicturePane::TPicturePane(TViewingCore& core, std::function<TPaneFrame()> frame, QWidget* parent)
    : QScrollArea(parent), core_(core), frame_(std::move(frame))
{
    setObjectName(QStringLiteral("PictureArea"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setFrameShape(QFrame::NoFrame);
    setPalette(black);
    setBackgroundRole(QPalette::Window);
    installEventFilter(this);
    window()->installEventFilter(this);
    canvas_ = new QWidget;
    canvas_->setPalette(black);
    canvas_->setAutoFillBackground(true);
    canvas_->setMouseTracking(true);
    setWidget(canvas_);
    viewport()->setMouseTracking(true);
    viewport()->installEventFilter(this);

    image1_ = new TPictureLabel(Picture(), canvas_);
    image1_->setObjectName(QStringLiteral("Image1"));
    image1_->setMouseTracking(true);
    image1_->setContextMenuPolicy(Qt::CustomContextMenu);
    image1_->hide();
    const std::array<const char*, 3> labelNames{"Lbl_PrevFile", "Lbl_CurrentFile", "Lbl_NextFile"};
    for (std::size_t i = 0; i < nameLabels_.size(); ++i) {
        // Over the part of the picture in sight, never under a scroll bar.
        auto* label = new QLabel(viewport());
        label->setObjectName(QString::fromLatin1(labelNames[i]));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, Qt::black);
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
        label->setAutoFillBackground(true);
        label->hide();
        nameLabels_[i] = label;
    }

    connect(&Picture(), &TShownPicture::ZoomedChanged, this, &TPicturePane::showZoomed);
    connect(&Picture(), &TShownPicture::FrameChanged, this, &TPicturePane::frameChanged);
}

TShownPicture& TPicturePane::Picture() const
{
    return core_.Picture();
}

bool TPicturePane::showsPicture() const
{
    return core_.CurrentKind() == TPaneKind::Picture;
}

bool TPicturePane::ShowsImage() const
{
    return image1_->isVisibleTo(canvas_);
}

void TPicturePane::WatchMouse(QObject* filter)
{
    canvas_->installEventFilter(filter);
    image1_->installEventFilter(filter);
}

bool TPicturePane::Show(const SecureBuffer& bytes, const std::string& plainName, const std::string& extension)
{
    HideImage();
    if (!Picture().Load(bytes, extension))
        return false;
    const QSize size = Picture().Original().size();
    image1_->setToolTip(ToQtFileName(plainName) + QStringLiteral(" (") + QString::number(size.width()) +
                        QLatin1Char('x') + QString::number(size.height()) + QLatin1Char(')'));
    return true;
}

void TPicturePane::HideImage()
{
    Picture().StopAnimation();
    image1_->hide();
    image1_->resize(1, 1);
}

void TPicturePane::Clear()
{
    HideImage();
    Picture().Clear();
}

void TPicturePane::showZoomed()
{
    const QImage& zoomed = Picture().Zoomed();
    image1_->resize(zoomed.size());
    image1_->update();
}

void TPicturePane::frameChanged()
{
    try {
        if (!image1_->isVisibleTo(window()))
            return;
        if (!Picture().TakeFrame())
            Fit();
    } catch (...) {
        // The previous frame stays on screen.
    }
}

void TPicturePane::ApplyScrollBarPolicy()
{
    // By the fit, not by the options: a picture the options leave at its own
    // size (zoom in alone, AutoSize on a small screen) must stay in reach.
    const Qt::ScrollBarPolicy policy = fitted_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

void TPicturePane::Fit()
{
    if (fitting_ || !showsPicture())
        return;
    fitting_ = true;
    try {
        fit();
    } catch (...) {
        // The previous picture stays on screen.
    }
    fitting_ = false;
}

void TPicturePane::fit()
{
    const TPaneFrame frame = frame_();
    const TPictureMargins margins = PictureMargins(frame.statusVisible, frame.fullScreen);
    const TViewOptions& options = core_.Options();
    TShownPicture& picture = Picture();
    // The designed form is the picture area plus the designed margins.
    TZoomRequest request;
    request.pictureWidth = picture.Original().width();
    request.pictureHeight = picture.Original().height();
    request.formWidth = width() + margins.width;
    request.formHeight = height() + margins.height;
    request.margins = margins;
    request.options = {options.AutoSize, options.ZoomInToFit, options.ZoomOutToFit};
    const QWidget* form = window();
    request.maximized = form->isMaximized() || form->isFullScreen();
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->availableGeometry().size() : QSize(request.formWidth, request.formHeight);
    // The real window's own frame counts against the screen as well.
    const QSize decoration = form->frameGeometry().size() - size();
    fittedDecoration_ = decoration;
    request.screenWidth = screenSize.width() - decoration.width() + margins.width;
    request.screenHeight = screenSize.height() - decoration.height() + margins.height;

    const TZoomPlan plan = PlanZoom(request);
    if (plan.scale)
        picture.Zoom(plan.zoomedWidth, plan.zoomedHeight, options.ResampleFilterIndex, plan.enlarging);
    else
        picture.ShowOriginal();
    if (plan.resizeForm)
        emit AreaWanted(QSize(plan.areaWidth, plan.areaHeight));
    // A window manager may leave the window smaller than asked: then the
    // scroll bars reach what the fit did not.
    fitted_ = plan.scale && plan.zoomedWidth <= width() && plan.zoomedHeight <= height();
    ApplyScrollBarPolicy();

    const int w = picture.Original().width();
    const int h = picture.Original().height();
    const int zw = picture.Zoomed().width();
    const int zh = picture.Zoomed().height();
    emit Described(ToQtFileName(ZoomInfoCaption(ExtractFileName(core_.CurrentFile()), w, h, zw, zh)),
                   QString::fromStdString(ZoomStatusText(w, h, zw, zh)));

    int left = 0;
    int top = 0;
    PicturePlace(plan.areaWidth, plan.areaHeight, zw, zh, left, top);
    place(left, top);
    refreshNameLabels();
    image1_->update();
}

void TPicturePane::place(int left, int top)
{
    image1_->move(left, top);
    canvas_->resize(std::max(width(), left + image1_->width()), std::max(height(), top + image1_->height()));
}

void TPicturePane::refreshNameLabels()
{
    UpdateNameLabels(FromQtFileName(nameLabels_[0]->text()), FromQtFileName(nameLabels_[1]->text()),
                     FromQtFileName(nameLabels_[2]->text()));
}

void TPicturePane::UpdateNameLabels(const std::string& previous, const std::string& current, const std::string& next)
{
    if (!showsPicture()) {
        for (QLabel* label : nameLabels_) {
            label->hide();
            label->clear();
            label->move(0, label->y());
        }
        return;
    }
    nameLabels_[1]->setVisible(core_.Options().ShowImageName);
    nameLabels_[0]->setVisible(core_.Options().ShowImageNextName);
    nameLabels_[2]->setVisible(core_.Options().ShowImageNextName);
    const std::array<const std::string*, 3> names{&previous, &current, &next};
    for (std::size_t i = 0; i < nameLabels_.size(); ++i) {
        nameLabels_[i]->setText(ToQtFileName(NameLabelText(*names[i])));
        nameLabels_[i]->adjustSize();
    }
    const TPaneFrame frame = frame_();
    const TPictureMargins margins = PictureMargins(frame.statusVisible, frame.fullScreen);
    const TNameLabelPlaces places =
        PlaceNameLabels(width() + margins.width, height() + margins.height, frame.statusVisible,
                        nameLabels_[1]->width(), nameLabels_[2]->width());
    // The designed places count from the form's foot; a scroll bar or a
    // status bar taller than designed must not cover them.
    const QWidget* sight = viewport();
    const int top = std::max(0, std::min(places.top, sight->height() - nameLabels_[1]->height()));
    const int nextLeft = std::max(0, std::min(places.nextLeft, sight->width() - nameLabels_[2]->width()));
    nameLabels_[0]->move(places.previousLeft, top);
    nameLabels_[1]->move(places.currentLeft, top);
    nameLabels_[2]->move(nextLeft, top);
    for (QLabel* label : nameLabels_)
        label->raise();
}

bool TPicturePane::eventFilter(QObject* watched, QEvent* event)
{
    // Ahead of the scroll area's own handling of the resize.
    if (event->type() == QEvent::Resize && watched == this) {
        Fit();
        if (!showsPicture())
            canvas_->resize(size());
    } else if ((event->type() == QEvent::Move || event->type() == QEvent::Show) && watched == window()) {
        // The window manager tells the frame's size once the window is up:
        // a window sized to the picture is sized again within the screen.
        if (core_.Options().AutoSize && window()->frameGeometry().size() - size() != fittedDecoration_)
            Fit();
    } else if (event->type() == QEvent::Resize && watched == viewport() && !fitting_) {
        // A scroll bar came or went: the labels stay in sight above it.
        refreshNameLabels();
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace morvel
