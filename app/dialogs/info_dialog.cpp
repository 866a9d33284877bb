/*
 * Shows the about box: the program icon, the version caption, two link labels and OK, with the
 * credits animated below them. TCreditsRoll draws the credits into canvas_, an image the size of
 * the fixed client area, and paintEvent copies that image onto the dialog. Timer1 calls Tick and
 * takes on whatever interval the roll asks for, and it runs only while the dialog is shown. A left
 * click on the form shows all the credits at once. A release over the icon or a click on OK closes
 * the dialog, and a release over a link opens its target through OpenLink.
 */
#include "app/dialogs/info_dialog.h"

#include "app/dialogs/program_icon.h"
#include "app/core/version.h"
#include "components/widgets/drawing/draw_routines.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace morvel {

namespace {

constexpr int kClientWidth = 290;
constexpr int kClientHeight = 425;

// clang-format off
const char* const kCreditLines[TCreditsRoll::kLines] = {
    "Morvel encrypts your files under a",
    "password and shows encrypted",
    "pictures, pages, texts and PDF",
    "documents without leaving a plain",
    "copy behind.",
    "",
    "Thanks to everyone who tested it,",
    "reported faults and suggested",
    "improvements.",
    "",
    "The program is freeware: use it,",
    "pass it on, but do not sell it.",
    "",
    "No warranty of any kind is given;",
    "keep a copy of your password and",
    "of the files you cannot lose.",
    "",
    "Have fun!",
};
// clang-format on

const char* const kMailTarget = "mailto:morvel@example.org";
const char* const kWebTarget = "https://morvel.example.org/";

const QColor kLinkHot(0, 0, 255);
const QColor kLinkCold(0, 0, 0);

void colourLink(QLabel* link, const QColor& colour)
{
    QPalette palette = link->palette();
    // Returning early when the colour already matches keeps the palette from being reset on every
    // mouse move.
    if (palette.color(QPalette::WindowText) == colour)
        return;
    palette.setColor(QPalette::WindowText, colour);
    link->setPalette(palette);
}

} // namespace

TInfoDlg::TInfoDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InfoDlg"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setMouseTracking(true);

    Image1 = new QLabel(this);
    Image1->setPixmap(ProgramIcon().pixmap(64, 64));
    Image1->setGeometry(12, 12, 64, 64);
    Image1->installEventFilter(this);
    Label1 = new QLabel(QString::fromLatin1(kVersionCaption), this);
    Label1->setGeometry(84, 12, kClientWidth - 96, 64);
    Label1->setWordWrap(true);
    Lbl_Mail = new QLabel(QStringLiteral("morvel@example.org"), this);
    Lbl_Mail->setGeometry(12, 350, kClientWidth - 24, 16);
    Lbl_Web = new QLabel(QStringLiteral("morvel.example.org"), this);
    Lbl_Web->setGeometry(12, 368, kClientWidth - 24, 16);
    for (QLabel* link : {Lbl_Mail, Lbl_Web}) {
        link->setCursor(ScreenCursor(crHand));
        link->setMouseTracking(true);
        link->installEventFilter(this);
    }
    Btn_Close = new QPushButton(QStringLiteral("OK"), this);
    Btn_Close->setGeometry((kClientWidth - 80) / 2, 392, 80, 25);
    Btn_Close->setDefault(true);
    // OK shares the icon's handler, and both accept the dialog.
    connect(Btn_Close, &QPushButton::clicked, this, &TInfoDlg::Image1Click);

    std::vector<QString> lines;
    for (const char* line : kCreditLines)
        lines.push_back(QString::fromLatin1(line));
    const QColor face = palette().color(QPalette::Button);
    // The face colour is also the canvas background, so the cells filled behind each typed line
    // merge with the cleared area.
    credits_ = std::make_unique<TCreditsRoll>(std::move(lines), font(), face, palette().color(QPalette::WindowText));
    canvas_ = QImage(kClientWidth, kClientHeight, QImage::Format_RGB32);
    canvas_.fill(face);

    Timer1.setInterval(TCreditsRoll::kTypeMs);
    connect(&Timer1, &QTimer::timeout, this, &TInfoDlg::Timer1Timer);
    OpenLink = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void TInfoDlg::Timer1Timer()
{
    credits_->Tick(canvas_);
    // The roll switches between 120 ms for typing, 50 ms for scrolling and a 10 s pause after
    // ShowAll. The interval is set only when it changes, because setting it restarts a running
    // timer.
    if (Timer1.interval() != credits_->Interval())
        Timer1.setInterval(credits_->Interval());
    // Only the credits band is repainted: rows 84 to 341, kBottom included, which makes 258 rows.
    update(0, TCreditsRoll::kTop, width(), TCreditsRoll::kBottom - TCreditsRoll::kTop + 1);
}

void TInfoDlg::FormClick()
{
    credits_->ShowAll(canvas_);
    // After ShowAll the interval is the 10 s pause, and the tick that follows it begins scrolling.
    Timer1.setInterval(credits_->Interval());
    update();
}

void TInfoDlg::Image1Click()
{
    accept();
}

void TInfoDlg::LinkClick(QLabel* link)
{
    const QUrl target(QString::fromLatin1(link == Lbl_Mail ? kMailTarget : kWebTarget));
    if (OpenLink)
        OpenLink(target);
}

void TInfoDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, canvas_);
}

void TInfoDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterOnScreen(this);
    Label1->setText(QString::fromLatin1(kVersionCaption));
    // The timer starts on show and stops in hideEvent, so the roll does not tick while the dialog
    // is hidden.
    Timer1.start();
}

void TInfoDlg::hideEvent(QHideEvent* event)
{
    Timer1.stop();
    QDialog::hideEvent(event);
}

void TInfoDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FormClick();
    QDialog::mousePressEvent(event);
}

void TInfoDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Any move over the form itself turns both links back to black. Moves over a link go to the
    // filter instead, which colours that link blue.
    for (QLabel* link : {Lbl_Mail, Lbl_Web})
        colourLink(link, kLinkCold);
    QDialog::mouseMoveEvent(event);
}

bool TInfoDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        Image1Click();
        // Returning true stops the release from going any further once the dialog has been
        // accepted.
        return true;
    }
    for (QLabel* link : {Lbl_Mail, Lbl_Web}) {
        if (watched != link)
            continue;
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            colourLink(link, kLinkHot);
        else if (event->type() == QEvent::MouseButtonRelease)
            LinkClick(link);
    }
    // Events on the links still pass through, so the labels handle them as usual after being
    // coloured or clicked.
    return QDialog::eventFilter(watched, event);
}

} // namespace morvel
