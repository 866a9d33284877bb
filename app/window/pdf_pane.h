#pragma once
// The PDF pane: a document view that reads the plain bytes in place, so
// that they exist once, in wiping memory that its owner keeps.

#include "crypto/secure_buffer.h"

#include <QBuffer>
#include <QByteArray>
#include <QPdfView>

class QPdfDocument;

namespace morvel {

class TPdfPane : public QPdfView {
    Q_OBJECT
public:
    explicit TPdfPane(QWidget* parent = nullptr);
    ~TPdfPane() override;

    // Shows the document Bytes hold, read in place: they must stay until
    // Clear or the next Show (the bytes of a Show before are let go without
    // Released: the owner has put the new ones in their place).
    void Show(const SecureBuffer& bytes);
    // Lets go of the document and of the bytes it read (Released).
    void Clear();

signals:
    // The bytes of the last Show are read no more: their owner may free them.
    void Released();

private:
    void letGo();

    QPdfDocument* document_ = nullptr;
    QByteArray bytes_; // over the owner's buffer, no copy
    QBuffer buffer_;
};

} // namespace morvel
