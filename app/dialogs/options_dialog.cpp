/*
 * Builds the options dialog in two groups, images and text/HTML, and runs TViewOptions values
 * through it. Execute loads the fields into the widgets, runs the dialog through RunModal, and on
 * OK reads the widgets back into a copy of the input. Fields the form does not show pass through
 * unchanged. The dialog is a tool window, centred again on each show.
 */
#include "app/dialogs/options_dialog.h"

#include "app/dialogs/ui_hooks.h"
#include "components/widgets/drawing/draw_routines.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace morvel {

namespace {

// An empty hint sets an empty tooltip, so the box shows none.
QCheckBox* checkBox(const QString& text, const QString& hint, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    box->setToolTip(hint);
    return box;
}

// The minimum is always 1. QSpinBox clamps values set outside 1..maximum, which Execute relies on
// when loading stored values.
QSpinBox* spinBox(int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(1, maximum);
    return box;
}

} // namespace

TForm_Options::TForm_Options(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Options"));
    setWindowTitle(QStringLiteral("Options"));
    // Qt::Tool makes this a tool window rather than a plain dialog.
    setWindowFlag(Qt::Tool);

    auto* images = new QGroupBox(QStringLiteral("Images"), this);
    CB_AutoSize =
        checkBox(QStringLiteral("&AutoSize"), QStringLiteral("fit screen to image size (if possible)"), images);
    CB_StayInFront = checkBox(QStringLiteral("&Stay in front"),
                              QStringLiteral("applications stays in front of other windows"), images);
    CB_ZoomIn =
        checkBox(QStringLiteral("&Zoom in to fit screen"), QStringLiteral("enlarge the image to fit screen"), images);
    CB_ZoomOut =
        checkBox(QStringLiteral("Zoom o&ut to fit screen "), QStringLiteral("downsize image to fit screen"), images);
    SE_SlideInterval = spinBox(9999, images);
    CB_ShowName = checkBox(QStringLiteral("Show name"), {}, images);
    CB_ShowNextName = checkBox(QStringLiteral("Show next/previous name"), {}, images);
    auto* imageLayout = new QFormLayout(images);
    imageLayout->addRow(CB_AutoSize);
    imageLayout->addRow(CB_StayInFront);
    imageLayout->addRow(CB_ZoomIn);
    imageLayout->addRow(CB_ZoomOut);
    // QFormLayout makes the label for this row the spin box's buddy, so the mnemonic moves focus
    // to it.
    imageLayout->addRow(QStringLiteral("Sli&deshow Interval (in seconds)"), SE_SlideInterval);
    imageLayout->addRow(CB_ShowName);
    imageLayout->addRow(CB_ShowNextName);

    auto* texts = new QGroupBox(QStringLiteral("Text/HTML"), this);
    CB_Clear2RowText = checkBox(QStringLiteral("clear 2 row text"), {}, texts);
    SE_AutoScroll = spinBox(999, texts);
    SE_AutoScrollRows = spinBox(999, texts);
    auto* textLayout = new QFormLayout(texts);
    textLayout->addRow(CB_Clear2RowText);
    textLayout->addRow(QStringLiteral("Autoscroll Interval (in seconds)"), SE_AutoScroll);
    textLayout->addRow(QStringLiteral("rows per interval"), SE_AutoScrollRows);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    // Enter accepts the dialog.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(images);
    layout->addWidget(texts);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_Options::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base showEvent, so the dialog is centred on each showing, not just the first.
    CenterOnScreen(this);
}

std::optional<TViewOptions> TForm_Options::Execute(const TViewOptions& current)
{
    CB_AutoSize->setChecked(current.AutoSize);
    CB_StayInFront->setChecked(current.StayInFront);
    CB_ZoomIn->setChecked(current.ZoomInToFit);
    CB_ZoomOut->setChecked(current.ZoomOutToFit);
    CB_ShowName->setChecked(current.ShowImageName);
    CB_ShowNextName->setChecked(current.ShowImageNextName);
    CB_Clear2RowText->setChecked(current.Clear2RowText);
    // A stored value outside the spin box range comes back clamped. For example, a SlideShowWait
    // of 0 is returned as 1 on OK even if the user never touched it.
    SE_SlideInterval->setValue(current.SlideShowWait);
    SE_AutoScroll->setValue(current.AutoScrollTicks);
    SE_AutoScrollRows->setValue(current.AutoScrollRows);
    // Cancel returns nothing, so the caller's options stay as they were.
    if (RunModal(*this) != QDialog::Accepted)
        return std::nullopt;
    // Starting from a copy of current carries over every field this form does not edit.
    TViewOptions chosen = current;
    chosen.AutoSize = CB_AutoSize->isChecked();
    chosen.StayInFront = CB_StayInFront->isChecked();
    chosen.ZoomInToFit = CB_ZoomIn->isChecked();
    chosen.ZoomOutToFit = CB_ZoomOut->isChecked();
    chosen.ShowImageName = CB_ShowName->isChecked();
    chosen.ShowImageNextName = CB_ShowNextName->isChecked();
    chosen.Clear2RowText = CB_Clear2RowText->isChecked();
    chosen.SlideShowWait = SE_SlideInterval->value();
    chosen.AutoScrollTicks = SE_AutoScroll->value();
    chosen.AutoScrollRows = SE_AutoScrollRows->value();
    return chosen;
}

} // namespace morvel
