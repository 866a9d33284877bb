#pragma once
// The text window of "whatsnew.txt" in the program folder.

#include <QDialog>

#include <string>

class QPlainTextEdit;

namespace morvel {

class TWhatsNew : public QDialog {
    Q_OBJECT
public:
    explicit TWhatsNew(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;

    // Loads "whatsnew.txt" from Folder (with its trailing '/'; the program
    // folder by default); a file that cannot be read is said in its place.
    void FormCreate(const std::string& folder);

protected:
    // Centred on the screen each time it shows.
    void showEvent(QShowEvent* event) override;
};

} // namespace morvel
