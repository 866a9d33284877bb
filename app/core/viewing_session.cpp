/*
 * The session's keys and its reading of files: a hash and a cipher manager, the password with its
 * confirmed and proven flags, the work folder, and a map of plain names that encrypted files stand
 * in for. SetKeys bumps a generation counter that keyCipher compares, so the cipher is keyed again
 * only when the cipher object, hash or session password changed. ViewBytes picks, through
 * EncryptedSource, between ReadPlain and Decrypt, and Decrypt holds a lock over keying and
 * decrypting.
 */
#include "app/core/viewing_session.h"

#include "app/core/decrypted_head.h"
#include "app/core/encrypted_names.h"
#include "app/core/part_file_journal.h"
#include "app/core/work_folder.h"
#include "components/base/file_utils.h"
#include "crypto/stream.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace morvel {

TViewingSession::TViewingSession()
{
    cipherManager_.SetMode(cmCTS);
    cipherManager_.SetHashManager(&hashManager_);
}

TSessionKeys TViewingSession::Keys()
{
    return {hashManager_.Algorithm(), cipherManager_.Algorithm(), password_, passwordConfirmed_, passwordProven_};
}

void TViewingSession::SetKeys(const TSessionKeys& keys)
{
    hashManager_.SetAlgorithm(keys.HashName);
    cipherManager_.SetAlgorithm(keys.CipherName);
    password_ = keys.Password;
    // Both flags need a non-empty password, and a proven password is confirmed too: Proven true
    // with Confirmed false sets both.
    passwordProven_ = keys.Proven && !password_.empty();
    passwordConfirmed_ = (keys.Confirmed && !password_.empty()) || passwordProven_;
    // Each SetKeys call bumps the generation, so keyCipher keys again even when the cipher object
    // and hash stay the same.
    ++passwordGeneration_;
}

void TViewingSession::SetWorkDir(const std::string& dir)
{
    const TWorkFolder folder = PrepareWorkFolder(dir);
    // When PrepareWorkFolder gives no path, the folder as given, with a separator added, is used,
    // and its problem is kept for ReadyToDecrypt to raise.
    workDir_ = folder.Path.empty() ? AddPathSeparator(dir) : folder.Path;
    workDirProblem_ = folder.Problem;
    KeepPartFileJournal(folder.Path);
}

bool TViewingSession::ReadyToDecrypt(const std::function<void()>& askPassword)
{
    // A work folder problem stops every decryption before any password is asked for.
    if (!workDirProblem_.empty())
        throw std::runtime_error(workDirProblem_);
    // askPassword may set the password, so emptiness is checked again after it.
    if (password_.empty() && askPassword)
        askPassword();
    return !password_.empty();
}

SecureBuffer TViewingSession::Decrypt(const std::string& encrypted, std::string_view password, std::size_t maxBytes)
{
    // One cipher object serves every decryption, so keying and decrypting must not interleave
    // between callers.
    const std::lock_guard lock(cipherInUse_);
    keyCipher(password);
    return DecryptedHead(cipherManager_.CipherInstance(), encrypted, maxBytes);
}

void TViewingSession::keyCipher(std::string_view password)
{
    // Each coding restarts the chain from the keyed vector, so one key
    // schedule serves any number of files. Another cipher class makes a new,
    // unkeyed object; another hash class or password gives another key.
    TCipher& cipher = cipherManager_.CipherInstance();
    const std::string hash = hashManager_.Algorithm();
    const bool sessionPassword = password == password_.view();
    if (sessionPassword && keyedCipher_ == &cipher && cipher.Initialized() && keyedHash_ == hash &&
        keyedGeneration_ == passwordGeneration_)
        return;
    // Cleared before InitKey, so a key from another password, or an InitKey that throws, is never
    // taken for the session key.
    keyedCipher_ = nullptr;
    cipherManager_.InitKey(password);
    // A password other than the session's is keyed but not remembered, so the next decryption with
    // the session password keys again.
    if (!sessionPassword)
        return;
    keyedCipher_ = &cipher;
    keyedHash_ = hash;
    keyedGeneration_ = passwordGeneration_;
}

SecureBuffer TViewingSession::ReadPlain(const std::string& fileName, std::size_t maxBytes)
{
    CheckRegularFile(fileName);
    TFileStream input(fileName, TFileMode::OpenRead);
    // At most maxBytes are read; a larger file gives only its head.
    SecureBuffer bytes(std::min(static_cast<std::size_t>(input.Size()), maxBytes));
    input.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    input.Close();
    return bytes;
}

SecureBuffer TViewingSession::Head(const std::string& name, std::size_t count)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(name, error))
        return {};
    const bool encrypted = IsEncryptedName(name);
    // Without a password an encrypted file gives empty bytes, and no password is asked for.
    if (encrypted && password_.empty())
        return {};
    try {
        if (encrypted)
            return Decrypt(name, password_.view(), count);
        TFileStream input(name, TFileMode::OpenRead);
        const int64_t size = std::min<int64_t>(input.Size(), static_cast<int64_t>(count));
        SecureBuffer bytes(static_cast<std::size_t>(size));
        input.ReadBuffer(bytes.data(), size);
        return bytes;
    } catch (...) {
        return {};
    }
}

SecureBuffer TViewingSession::ViewBytes(const std::string& name, const std::function<void()>& askPassword)
{
    const std::string source = EncryptedSource(name);
    if (source.empty())
        return ReadPlain(name);
    if (!ReadyToDecrypt(askPassword))
        throw EFileOpenError("Cannot open file \"" + source + "\".");
    return Decrypt(source, password_.view());
}

std::int64_t TViewingSession::ServedSize(const std::string& name) const
{
    const std::string source = EncryptedSource(name);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(source.empty() ? name : source, error);
    // -1 when the file cannot be sized.
    return error ? -1 : static_cast<std::int64_t>(size);
}

void TViewingSession::StandFor(const std::string& name, const std::string& encrypted)
{
    if (encrypted.empty())
        standIns_.erase(name);
    else
        standIns_[name] = encrypted;
}

std::string TViewingSession::EncryptedSource(const std::string& name) const
{
    if (const auto it = standIns_.find(name); it != standIns_.end())
        return it->second;
    if (name.empty() || PathExists(name))
        return {};
    const std::string sibling = MapOutputName(name, "", true);
    // The sibling counts only when it exists, has an encrypted name and is no directory.
    return PathExists(sibling) && IsEncryptedName(sibling) && !IsDirectory(sibling) ? sibling : std::string();
}

} // namespace morvel
