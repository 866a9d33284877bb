#pragma once
// What viewing needs beyond the panes, free of any widget: the encrypted
// file that stands for a name the viewer asks for, and decryption into
// wiping memory. No plain byte of a viewed file is written to disk.

#include "crypto/secure_buffer.h"

#include <map>
#include <string>
#include <string_view>

namespace morvel {

class TCipherManager;

class TViewingSession {
public:
    explicit TViewingSession(TCipherManager& cipherManager) : cipher_(cipherManager) {}

    // Decrypts Encrypted with the manager's cipher keyed by Password.
    // Errors of reading and decoding propagate.
    SecureBuffer Decrypt(const std::string& encrypted, std::string_view password);
    // A plain file's bytes. Raises EFileOpenError when it cannot be read.
    static SecureBuffer ReadPlain(const std::string& fileName);

    // Name stands for Encrypted from now on, even when a file of that name
    // exists (a page opened as encrypted keeps showing its own text when the
    // viewer reloads it); an empty Encrypted makes Name stand for itself again.
    void StandFor(const std::string& name, const std::string& encrypted);
    // The encrypted file a viewer request for Name is served from: the one
    // Name stands for, else its encrypted sibling when Name itself is not on
    // disk; empty when Name is read as it is.
    std::string EncryptedSource(const std::string& name) const;

private:
    TCipherManager& cipher_;
    std::map<std::string, std::string> standIns_;
};

} // namespace morvel
