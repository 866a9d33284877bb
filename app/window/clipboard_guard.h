#pragma once
// What the program put on the clipboard while a decrypted file was shown is
// that file's plaintext: it goes when the file leaves the window and when the
// program closes (before the toolkit could hand it to a clipboard manager).
// What another program put there, or this one for a plain file, stays.

#include <QClipboard>
#include <QObject>

#include <functional>

class QMimeData;

namespace morvel {

class TClipboardGuard : public QObject {
public:
    // ShownSecret: whether the file shown now was decrypted.
    explicit TClipboardGuard(std::function<bool()> shownSecret, QObject* parent = nullptr);
    ~TClipboardGuard() override;

    // The shown file leaves: the clipboard and the selection let go of it.
    void Forget();

private:
    void taken(QClipboard::Mode mode);

    std::function<bool()> shownSecret_;
    // The data of each mode put there from a decrypted file; only compared.
    const QMimeData* secret_[2] = {nullptr, nullptr};
};

} // namespace morvel
