#pragma once
// The about box: the program's picture, its version, two links and the
// credits typed line by line and scrolled away.

#include "app/dialogs/credits_roll.h"

#include <QDialog>
#include <QImage>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace morvel {

class TInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TInfoDlg(QWidget* parent = nullptr);

    QLabel* Image1;
    QLabel* Label1; // the version caption
    QLabel* Lbl_Mail;
    QLabel* Lbl_Web;
    QPushButton* Btn_Close;
    QTimer Timer1;
    // Opens a link's target; the desktop's by default.
    std::function<bool(const QUrl&)> OpenLink;

    void Timer1Timer();
    void FormClick();
    void Image1Click();
    void LinkClick(QLabel* link);
    TCreditsRoll& Credits() { return *credits_; }
    const QImage& Canvas() const { return canvas_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<TCreditsRoll> credits_;
    QImage canvas_;
};

} // namespace morvel
