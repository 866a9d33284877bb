#include "app/window/pdf_pane.h"

#include <QPdfDocument>

namespace morvel {

TPdfPane::TPdfPane(QWidget* parent) : QPdfView(parent), document_(new QPdfDocument(this))
{
    setPageMode(QPdfView::PageMode::MultiPage);
    setDocument(document_);
}

TPdfPane::~TPdfPane()
{
    letGo();
}

void TPdfPane::Show(const SecureBuffer& bytes)
{
    letGo();
    bytes_ = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    buffer_.setBuffer(&bytes_);
    buffer_.open(QIODevice::ReadOnly);
    document_->load(&buffer_);
    show();
}

void TPdfPane::Clear()
{
    letGo();
    emit Released();
}

void TPdfPane::letGo()
{
    document_->close();
    buffer_.close();
    buffer_.setBuffer(nullptr);
    bytes_ = QByteArray();
}

} // namespace morvel
