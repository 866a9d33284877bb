#pragma once
// The PDF pane: the pages of a document one below the other, drawn by the
// PDF helper process as they come into view. The pane keeps the pictures of
// the pages in view only; the document itself is never in this process.

#include "app/core/pdf_helper_process.h"
#include "crypto/secure_buffer.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <map>
#include <set>
#include <vector>

namespace morvel {

class TPdfPane : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TPdfPane(QWidget* parent = nullptr);
    ~TPdfPane() override;

    // Shows the document Bytes hold. They are handed to the helper at once
    // (Released follows before this returns).
    void Show(const SecureBuffer& bytes);
    // Lets go of the document: the helper ends (Released).
    void Clear();

    TPdfState State() const { return helper_.State(); }
    int PageCount() const { return static_cast<int>(helper_.PageSizes().size()); }
    // Waits (answering events) until the document is open or failed and the
    // pages in view are drawn, at most Ms; whether it settled.
    bool WaitSettled(int ms);
    // The text of Page, read by the helper (waits at most Ms).
    QString PageText(int page, int ms);
    TPdfHelperProcess& Helper() { return helper_; }

    // What the pane says instead of pages: why the document cannot be
    // shown; empty while it can.
    QString Message() const;

    static constexpr const char* kCannotShow = "This PDF could not be shown";
    static constexpr const char* kOwnPassword = "This PDF is protected by a password of its own";

signals:
    // The bytes of the last Show are read no more: their owner may free them.
    void Released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // A page's place in the whole column of pages, in pixels.
    QRect pageRect(int page) const { return pageRects_[static_cast<std::size_t>(page)]; }
    bool placed(int page) const { return page >= 0 && static_cast<std::size_t>(page) < pageRects_.size(); }
    // Places every page for the pane's width; the scroll ranges follow.
    void layoutPages();
    void dropPages(bool all);
    void pageRendered(int page, const QImage& image);

    TPdfHelperProcess helper_;
    std::map<int, QImage> pages_; // pictures of the pages in view
    std::set<int> asked_;
    std::vector<QRect> pageRects_;
    QSize column_;
};

} // namespace morvel
