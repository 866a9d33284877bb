#pragma once
// What viewing needs beyond the panes, free of any widget: the password and
// the algorithms in use, the work folder, the encrypted file that stands for
// a name the viewer asks for, and decryption into wiping memory. No plain
// byte of a viewed file is written to disk.

#include "app/core/session_keys.h"
#include "crypto/managers.h"

#include <functional>
#include <map>
#include <mutex>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvel {

class TViewingSession {
public:
    // Cipher-text stealing, keyed through the session's own hash manager.
    TViewingSession();
    TViewingSession(const TViewingSession&) = delete;
    TViewingSession& operator=(const TViewingSession&) = delete;

    THashManager& HashManager1() noexcept { return hashManager_; }
    std::string CipherName() { return cipherManager_.Algorithm(); }
    // Whoever takes the cipher may key it otherwise: the next decryption
    // keys it again.
    TCipherManager& CipherManager1() noexcept
    {
        keyedCipher_ = nullptr;
        return cipherManager_;
    }

    // A password typed once: not confirmed.
    void SetPassword(std::string_view password)
    {
        password_.assign(password.data(), password.size());
        passwordConfirmed_ = passwordProven_ = false;
        ++passwordGeneration_;
    }
    // Retyped alike, or proven by a decryption that looked like its kind.
    void ConfirmPassword() noexcept { passwordConfirmed_ = !password_.empty(); }
    bool PasswordConfirmed() const noexcept { return passwordConfirmed_; }
    // A decryption looked like its kind with it.
    void ProvePassword() noexcept { passwordProven_ = passwordConfirmed_ = !password_.empty(); }
    bool PasswordProven() const noexcept { return passwordProven_; }
    // Counts every password set (also the same one typed again): a prompt
    // that was answered changes it, a cancelled one does not.
    unsigned PasswordGeneration() const noexcept { return passwordGeneration_; }
    const SecureBuffer& Password() const noexcept { return password_; }
    bool HasPassword() const noexcept { return !password_.empty(); }
    // The algorithms and the password in use, taken or set together.
    TSessionKeys Keys();
    void SetKeys(const TSessionKeys& keys);

    // Takes Dir as the configured work folder: its private subfolder is made
    // or checked and emptied of what an earlier run left, and the part files
    // of this process's outputs are recorded there from now on.
    void SetWorkDir(const std::string& dir);
    // The private subfolder, with a trailing '/'.
    const std::string& WorkDir() const noexcept { return workDir_; }
    // Why the work folder cannot be used; empty when it can.
    const std::string& WorkDirProblem() const noexcept { return workDirProblem_; }

    // Whether decryption for viewing may go on: a refused work folder raises
    // its problem; without a password AskPassword is called once. False when
    // there is still no password.
    bool ReadyToDecrypt(const std::function<void()>& askPassword);

    // Decrypts Encrypted with the manager's cipher keyed by Password: the
    // whole file, or its first MaxBytes plain bytes (only the whole blocks
    // that hold them are read). Errors of reading and decoding propagate.
    // Decrypt and Head may run on another thread than the rest: they take
    // the cipher in turns.
    SecureBuffer Decrypt(const std::string& encrypted, std::string_view password, std::size_t maxBytes = kWholeFile);
    // A plain file's bytes, or its first MaxBytes. Raises EFileOpenError when
    // it cannot be read.
    static SecureBuffer ReadPlain(const std::string& fileName, std::size_t maxBytes = kWholeFile);
    static constexpr std::size_t kWholeFile = SIZE_MAX;
    // At most the first Count plain bytes of Name, for telling its kind:
    // decrypted with the password in use when Name is an encrypted name,
    // else read as they are. Empty without a password, for a file that is
    // not a regular one (a pipe would block) and when it cannot be read. Only
    // the whole blocks that hold them are decrypted, not the file.
    SecureBuffer Head(const std::string& name, std::size_t count);
    // A file the viewer asks for: decrypted with the password in use when an
    // encrypted file stands for it (see ReadyToDecrypt), else read as it is.
    SecureBuffer ViewBytes(const std::string& name, const std::function<void()>& askPassword);

    // Name stands for Encrypted from now on, even when a file of that name
    // exists (a page opened as encrypted keeps showing its own text when the
    // viewer reloads it); an empty Encrypted makes Name stand for itself again.
    void StandFor(const std::string& name, const std::string& encrypted);
    // The encrypted file a viewer request for Name is served from: the one
    // Name stands for, else its encrypted sibling when Name itself is not on
    // disk; empty when Name is read as it is.
    std::string EncryptedSource(const std::string& name) const;
    // The size in bytes of the file a viewer request for Name is read from
    // (its encrypted source, else Name); -1 when there is none.
    std::int64_t ServedSize(const std::string& name) const;

private:
    // Keys the cipher for Password unless it is keyed so already: a page's
    // pictures are decrypted under one key schedule.
    void keyCipher(std::string_view password);
    // How much of a coded file of Size bytes to decode for its first Count
    // plain bytes.

    THashManager hashManager_;
    TCipherManager cipherManager_;
    SecureBuffer password_;
    std::string workDir_;
    std::string workDirProblem_;
    std::map<std::string, std::string> standIns_;
    // What the cipher was keyed with last; no cipher: not keyed with the
    // session's password. The password itself is not kept twice: a count of
    // its changes stands for it.
    unsigned passwordGeneration_ = 0;
    bool passwordConfirmed_ = false;
    bool passwordProven_ = false;
    const void* keyedCipher_ = nullptr;
    std::string keyedHash_;
    unsigned keyedGeneration_ = 0;
    std::mutex cipherInUse_;
};

} // namespace morvel
