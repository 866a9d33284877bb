#pragma once
// The text window of "whatsnew.txt" in the program folder.

#include <QDialog>

class QPlainTextEdit;

namespace morvel {

class TWhatsNew : public QDialog {
    Q_OBJECT
public:
    explicit TWhatsNew(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;

    // Loads the file; a missing file leaves the window empty.
    void FormCreate();

protected:
    // Centred on the screen each time it shows.
    void showEvent(QShowEvent* event) override;
};

} // namespace morvel
