#pragma once
// The main window's client area: the panes fill it; only one of them shows
// at a time.

#include <QResizeEvent>
#include <QWidget>

namespace morvel {

class TClientArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        for (QObject* child : children())
            if (auto* pane = qobject_cast<QWidget*>(child))
                pane->setGeometry(rect());
        QWidget::resizeEvent(event);
    }
};

} // namespace morvel
