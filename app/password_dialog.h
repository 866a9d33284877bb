#pragma once
// The password prompt: one password and, on request, the algorithm boxes.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace morvel {

class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget* parent = nullptr);

    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QToolButton* SpeedButton1;
    QWidget* Panel1;
    QComboBox* CB_CipherAlgo;
    QComboBox* CB_HashAlgo;

    // Shows or hides the algorithm boxes; the state stays with the dialog.
    void SpeedButton1Click();

protected:
    // Centred on the screen each time it shows.
    void showEvent(QShowEvent* event) override;
};

} // namespace morvel
