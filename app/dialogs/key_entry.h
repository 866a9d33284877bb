#pragma once
// What the password and encrypt dialogs share: the algorithm boxes and the
// password typed.

#include "crypto/secure_buffer.h"

#include <string>

class QComboBox;
class QString;
class QLineEdit;

namespace morvel {

// Fills the boxes with the registered algorithms and opens them on the ones
// named, so that confirming them codes with what the session decrypts with;
// the design's rows only stand in when the names are not registered.
void OfferAlgorithms(QComboBox& cipherBox, QComboBox& hashBox, const std::string& cipherName,
                     const std::string& hashName);

// How many bits of key a checksum chosen as the key's hash leaves (its width,
// cut to the cipher's key size); 0 when HashName names no checksum. Files
// coded that way stay readable, so the boxes keep offering checksums.
int ChecksumKeyBits(const std::string& hashName, const std::string& cipherName);
// What the encrypt dialog says under the hash box about that; empty for a
// real hash.
QString ChecksumKeyNote(const std::string& hashName, const std::string& cipherName);

// The password in Box in the designed code page; no plain copy stays behind
// but the box's own text.
SecureBuffer TypedPassword(const QLineEdit& box);

} // namespace morvel
