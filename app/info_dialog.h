#pragma once
// The about box.

#include <QDialog>

class QLabel;

namespace morvel {

class TInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TInfoDlg(QWidget* parent = nullptr);

    QLabel* Label1; // the version caption
};

} // namespace morvel
