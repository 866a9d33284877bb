#pragma once
// The main window's status bar: fixed panels of text, child controls such as
// a progress bar, the application's hint colour while the mouse is over it,
// and automatic hints that take the whole bar while they show.

#include <QColor>
#include <QPointer>
#include <QStatusBar>

#include <vector>

class QLabel;

namespace morvel {

struct TStatusPanel {
    int width = 50;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // Widens past Width to show its whole text (the last panel: at least
    // that wide, taking the room left as well).
    bool fitText = false;
};

class TMvStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TMvStatusBar(QWidget* parent = nullptr);

    // Replaces the panels; the last one also takes the room that is left.
    void SetPanels(const std::vector<TStatusPanel>& panels);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);

    // The tool-tip colour while the mouse is over the bar; the system's
    // tool-tip colour until set.
    QColor HintColor() const { return hintColor_; }
    void SetHintColor(const QColor& color) { hintColor_ = color; }

    // A non-empty hint (trimmed) hides the panels and every visible child
    // control and shows alone; an empty one brings back those the program
    // did not hide meanwhile. Messages shown on the bar by other routes (the
    // window's status tips) do the same.
    void ShowHintText(const QString& hint);

    // Control (a progress bar) shows over the right end of the last panel,
    // at most its maximum width, outside the layout: showing or hiding it
    // never changes the bar's size, nor so the window's.
    void SetOverlay(QWidget* control);

signals:
    void OnMouseEnter();
    void OnMouseLeave();
    // The parent's colours (palette) changed.
    void OnParentColorChange();

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeOverlay();
    void fitPanel(std::size_t index);
    void watchParent();
    void messageChanged(const QString& text);
    void hideForHint(QWidget* child);

    std::vector<TStatusPanel> specs_;
    std::vector<QLabel*> panels_;
    QPointer<QWidget> overlay_;
    QPointer<QWidget> watchedParent_;
    // Children the hint hid, to be shown again when it goes.
    std::vector<QPointer<QWidget>> hiddenByHint_;
    bool hinting_ = false;
    QColor hintColor_;
    QColor savedHintColor_;
    bool hintColorSwapped_ = false;
};

} // namespace morvel
