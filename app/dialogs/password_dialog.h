#pragma once
// The password prompt: one password and, on request, the algorithm boxes.

#include "app/core/session_keys.h"

#include <QDialog>

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace morvel {

class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget* parent = nullptr);

    // The file the password is for; hidden when it is for none.
    QLabel* FileLabel;
    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QToolButton* SpeedButton1;
    QWidget* Panel1;
    QComboBox* CB_CipherAlgo;
    QComboBox* CB_HashAlgo;

    // Asks under Caption (empty: "Enter Password") for File (empty: for
    // none), the boxes open on the algorithms named; nothing on Cancel. The
    // password box is empty and takes the typing each time; the typed
    // password does not stay in it.
    std::optional<TSessionKeys> Execute(const QString& caption, const std::string& cipherName,
                                        const std::string& hashName, const std::string& file = {});

    // Shows or hides the algorithm boxes; the state stays with the dialog.
    void SpeedButton1Click();

protected:
    // Centred on the screen each time it shows, the typing going to the
    // password box whatever had the focus when it closed last.
    void showEvent(QShowEvent* event) override;
};

} // namespace morvel
