#pragma once
// The password prompt: one password and, on request, the algorithm boxes.

#include "app/core/session_keys.h"

#include <QDialog>

#include <optional>
#include <string>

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

    // Asks under Caption (empty: "Enter Password"), the boxes open on the
    // algorithms named; nothing on Cancel. The typed password does not stay
    // in the box.
    std::optional<TSessionKeys> Execute(const QString& caption, const std::string& cipherName,
                                        const std::string& hashName);

    // Shows or hides the algorithm boxes; the state stays with the dialog.
    void SpeedButton1Click();

protected:
    // Centred on the screen each time it shows.
    void showEvent(QShowEvent* event) override;
};

} // namespace morvel
