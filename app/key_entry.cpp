/*
 * Fills the algorithm boxes from the registry and reads a typed password into a SecureBuffer.
 */
#include "app/key_entry.h"

#include "components/widgets/ansi_codepage.h"

#include "crypto/cipher.h"
#include "crypto/hash.h"
#include "crypto/registry.h"

#include <QComboBox>
#include <QLineEdit>

namespace morvel {

namespace {

void fillAlgorithms(QComboBox& box, TCryptClass base)
{
    box.clear();
    for (const TClassListing& entry : ListRegisteredClasses(base, nullptr, lmDisplayName))
        box.addItem(QString::fromStdString(entry.Text));
}

} // namespace

void OfferAlgorithms(QComboBox& cipherBox, QComboBox& hashBox, const std::string& cipherName,
                     const std::string& hashName)
{
    fillAlgorithms(cipherBox, TCipher::StaticClass());
    fillAlgorithms(hashBox, THash::StaticClass());
    const int cipherRow = cipherBox.findText(QString::fromStdString(cipherName));
    const int hashRow = hashBox.findText(QString::fromStdString(hashName));
    // Both names must be found before either is selected. Otherwise the cipher box falls back to
    // its second row when it has one, and the hash box to its first row.
    if (cipherRow >= 0 && hashRow >= 0) {
        cipherBox.setCurrentIndex(cipherRow);
        hashBox.setCurrentIndex(hashRow);
    } else {
        cipherBox.setCurrentIndex(cipherBox.count() > 1 ? 1 : 0);
        hashBox.setCurrentIndex(0);
    }
}

SecureBuffer TypedPassword(const QLineEdit& box)
{
    // The text is converted to Windows-1252, and the std::string used for the conversion is wiped
    // once the SecureBuffer has been built from it.
    std::string text = ToWindows1252(box.text());
    SecureBuffer password(text);
    SecureWipe(text.data(), text.size());
    return password;
}

} // namespace morvel
