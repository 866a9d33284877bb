// SELECT elements: list boxes and drop-down lists.
#include "htmlview/layout/document.h"
#include "htmlview/forms/form.h"
#include "htmlview/forms/form_controls.h"
#include "htmlview/widget/qt_text_host.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>

namespace morvel::htmlview {

namespace {

constexpr int MaxDefaultRows = 8;
constexpr int FrameExtent = 4; // a sunken frame of two pixels on each side

} // namespace

TListBoxFormControlObj::TListBoxFormControlObj(TSectionList* document, ThtmlForm* form,
                                               const TAttributeList& attributes)
    : TWidgetFormControlObj(document, form, attributes)
{
    if (const TAttribute* size = attributes.FindAttribute(SizeSy); size != nullptr && size->AttrNumber > 0)
        LBSize = size->AttrNumber;
    Multiple = attributes.FindAttribute(MultipleSy) != nullptr;
}

void TListBoxFormControlObj::AddOption(const std::string& text, const std::string& value, bool selected)
{
    Options.push_back({text, value, selected});
    LongestOption = std::max(LongestOption, int(std::min<size_t>(text.size(), MaxControlExtent)));
    // An option the parser adds after a reset (a layout while the page
    // still loads) joins the state the user starts from.
    if (resetDone_) {
        selected_.push_back(selected);
        if (selected && !Multiple)
            itemIndex_ = int(Options.size()) - 1;
        else if (itemIndex_ < 0)
            itemIndex_ = 0;
    }
}

int TListBoxFormControlObj::VisibleRows() const
{
    if (LBSize > 0)
        return LBSize;
    return std::clamp(int(Options.size()), 1, MaxDefaultRows);
}

int TListBoxFormControlObj::InitialIndex() const
{
    int index = 0;
    for (size_t i = 0; i < Options.size(); ++i)
        if (Options[i].Selected)
            index = int(i);
    return index;
}

QString TListBoxFormControlObj::ItemText(int index) const
{
    return ToWidgetText(Options[size_t(index)].Text);
}

bool TListBoxFormControlObj::ItemSelected(int index) const
{
    if (index < 0 || index >= int(Options.size()))
        return false;
    if (const auto* list = dynamic_cast<const QListWidget*>(Widget()))
        return list->item(index) != nullptr && list->item(index)->isSelected();
    return size_t(index) < selected_.size() && selected_[size_t(index)];
}

void TListBoxFormControlObj::SetItemSelected(int index, bool selected)
{
    if (index < 0 || index >= int(Options.size()))
        return;
    selected_.resize(Options.size(), false);
    selected_[size_t(index)] = selected;
    if (auto* list = dynamic_cast<QListWidget*>(Widget()); list != nullptr && list->item(index) != nullptr)
        list->item(index)->setSelected(selected);
}

int TListBoxFormControlObj::ItemIndex() const
{
    if (const auto* list = dynamic_cast<const QListWidget*>(Widget()))
        return list->currentRow();
    if (const auto* combo = dynamic_cast<const QComboBox*>(Widget()))
        return combo->currentIndex();
    return itemIndex_;
}

void TListBoxFormControlObj::SetItemIndex(int index)
{
    itemIndex_ = index;
    if (auto* list = dynamic_cast<QListWidget*>(Widget())) {
        const QSignalBlocker blocker(list);
        list->setCurrentRow(index < list->count() ? index : -1);
    } else if (auto* combo = dynamic_cast<QComboBox*>(Widget())) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(index < combo->count() ? index : -1);
    }
}

void TListBoxFormControlObj::ResetToValue()
{
    resetDone_ = true;
    selected_.clear();
    for (const TOptionObj& option : Options)
        selected_.push_back(option.Selected);
    itemIndex_ = InitialIndex();
    auto* list = dynamic_cast<QListWidget*>(Widget());
    if (list == nullptr)
        return;
    const QSignalBlocker blocker(list);
    list->clear();
    for (int i = 0; i < int(Options.size()); ++i)
        list->addItem(ItemText(i));
    if (Multiple) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(selected_[size_t(i)]);
    } else if (itemIndex_ < list->count()) {
        list->setCurrentRow(itemIndex_);
    }
    list->scrollToTop();
}

bool TListBoxFormControlObj::GetSubmission(int index, std::string& s)
{
    if (index < 0 || index >= int(Options.size()))
        return false;
    const bool chosen = Multiple ? ItemSelected(index) : index == ItemIndex();
    s.clear();
    if (chosen) {
        const TOptionObj& option = Options[size_t(index)];
        s = ControlName + "=" + (option.Value.empty() ? option.Text : option.Value);
    }
    return true;
}

void TListBoxFormControlObj::SizeControl()
{
    if (!resetDone_)
        ResetToValue();
    TWidgetFormControlObj::SizeControl();
}

void TListBoxFormControlObj::Measure()
{
    const TFontSpec font = TextFont();
    height_ = ControlExtent(CharHeight(font), VisibleRows(), FrameExtent);
    width_ = ControlExtent(CharWidth(font), LongestOption, 15 + FrameExtent);
}

QWidget* TListBoxFormControlObj::CreateWidget(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setFont(TQtTextHost::MakeFont(TextFont()));
    list->setSelectionMode(Multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    for (int i = 0; i < int(Options.size()); ++i) {
        list->addItem(ItemText(i));
        if (Multiple)
            list->item(i)->setSelected(size_t(i) < selected_.size() && selected_[size_t(i)]);
    }
    if (!Multiple && itemIndex_ >= 0 && itemIndex_ < list->count())
        list->setCurrentRow(itemIndex_);
    WatchWidget(list, false);
    WatchWidget(list->viewport(), true);
    return list;
}

void TComboFormControlObj::ResetToValue()
{
    resetDone_ = true;
    selected_.clear();
    for (const TOptionObj& option : Options)
        selected_.push_back(option.Selected);
    itemIndex_ = InitialIndex();
    auto* combo = dynamic_cast<QComboBox*>(Widget());
    if (combo == nullptr)
        return;
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (int i = 0; i < int(Options.size()); ++i)
        combo->addItem(ItemText(i));
    combo->setCurrentIndex(itemIndex_ < combo->count() ? itemIndex_ : -1);
}

bool TComboFormControlObj::GetSubmission(int index, std::string& s)
{
    if (index < 0 || index >= int(Options.size()))
        return false;
    s.clear();
    if (index == ItemIndex()) {
        const TOptionObj& option = Options[size_t(index)];
        s = ControlName + "=" + (option.Value.empty() ? option.Text : option.Value);
    }
    return true;
}

void TComboFormControlObj::Measure()
{
    const TFontSpec font = TextFont();
    height_ = ControlExtent(CharHeight(font), 1, 8);
    width_ = ControlExtent(CharWidth(font), LongestOption, 30 + FrameExtent);
}

QWidget* TComboFormControlObj::CreateWidget(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(false);
    combo->setFont(TQtTextHost::MakeFont(TextFont()));
    for (int i = 0; i < int(Options.size()); ++i)
        combo->addItem(ItemText(i));
    combo->setCurrentIndex(itemIndex_ >= 0 && itemIndex_ < combo->count() ? itemIndex_ : -1);
    const auto click = Guarded([this] { RaiseObjectClick(*this); });
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, click);
    QObject::connect(combo, &QComboBox::activated, combo, click);
    WatchWidget(combo, false);
    return combo;
}

} // namespace morvel::htmlview
