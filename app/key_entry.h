#pragma once
// What the password and encrypt dialogs share: the algorithm boxes and the
// password typed.

#include "crypto/secure_buffer.h"

#include <string>

class QComboBox;
class QLineEdit;

namespace morvel {

// Fills the boxes with the registered algorithms and opens them on the ones
// named, so that confirming them codes with what the session decrypts with;
// the design's rows only stand in when the names are not registered.
void OfferAlgorithms(QComboBox& cipherBox, QComboBox& hashBox, const std::string& cipherName,
                     const std::string& hashName);

// The password in Box in the designed code page; no plain copy stays behind
// but the box's own text.
SecureBuffer TypedPassword(const QLineEdit& box);

} // namespace morvel
