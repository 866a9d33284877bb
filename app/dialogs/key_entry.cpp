/*
 * Fills the cipher and hash combo boxes from the crypto registry, measures how many key bits a
 * checksum picked as the key's hash leaves, and turns a typed password into a SecureBuffer.
 * ChecksumKeyNote builds its warning from ChecksumKeyBits, which rests on checksumWidth;
 * OfferAlgorithms and TypedPassword stand alone.
 */
#include "app/dialogs/key_entry.h"

#include "components/widgets/encoding/ansi_codepage.h"

#include "crypto/checksum.h"
#include "crypto/cipher.h"
#include "crypto/hash.h"
#include "crypto/registry.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace morvel {

namespace {

// Clears first, so each call rebuilds the list. Entries are display names, and those texts are
// what OfferAlgorithms looks up with findText.
void fillAlgorithms(QComboBox& box, TCryptClass base)
{
    box.clear();
    for (const TClassListing& entry : ListRegisteredClasses(base, nullptr, lmDisplayName))
        box.addItem(QString::fromStdString(entry.Text));
}

// A checksum's width in bits: its value has no more.
int checksumWidth(TCryptClass hashClass)
{
    if (const TCrcParameters* crc = CrcParametersOf(hashClass))
        return crc->Width;
    // Outside the CRC parameter table, only XOR16 counts as 16 bits; every other checksum is taken
    // as 32.
    return hashClass == TChecksum_XOR16::StaticClass() ? 16 : 32;
}

} // namespace

int ChecksumKeyBits(const std::string& hashName, const std::string& cipherName)
{
    const TCryptClass hashClass = FindRegisteredClass(hashName, THash::StaticClass());
    // A hash that is no checksum gives 0, which ChecksumKeyNote turns into no note.
    if (!ClassInheritsFrom(hashClass, TChecksum::StaticClass()))
        return 0;
    int bits = checksumWidth(hashClass);
    const int keyBytes = MaxKeyBytes(FindRegisteredClass(cipherName, TCipher::StaticClass()));
    // Only a positive key size caps the width. For example, a 32-bit checksum with a 2-byte cipher
    // key gives min(32, 16) = 16.
    if (keyBytes > 0)
        bits = std::min(bits, keyBytes * 8);
    return bits;
}

QString ChecksumKeyNote(const std::string& hashName, const std::string& cipherName)
{
    const int bits = ChecksumKeyBits(hashName, cipherName);
    if (bits == 0)
        return {};
    return QStringLiteral("%1 is a checksum, not a hash: the key gets only %2 bits.")
        .arg(QString::fromStdString(hashName))
        .arg(bits);
}

void OfferAlgorithms(QComboBox& cipherBox, QComboBox& hashBox, const std::string& cipherName,
                     const std::string& hashName)
{
    fillAlgorithms(cipherBox, TCipher::StaticClass());
    fillAlgorithms(hashBox, THash::StaticClass());
    const int cipherRow = cipherBox.findText(QString::fromStdString(cipherName));
    const int hashRow = hashBox.findText(QString::fromStdString(hashName));
    // Both names have to be found, or neither box keeps its named row. The cipher box then falls
    // back to row 1 when it has more than one row, and the hash box to row 0.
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
    // The encoded copy is wiped once the SecureBuffer is built, so the only bytes left sit in the
    // buffer.
    std::string text = ToWindows1252(box.text());
    SecureBuffer password(text);
    SecureWipe(text.data(), text.size());
    return password;
}

} // namespace morvel
