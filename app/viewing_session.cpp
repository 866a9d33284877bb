/*
 * Serves a viewer's request for a name either from the encrypted file mapped to it or from its
 * encrypted sibling, and reads encrypted or plain files into a SecureBuffer in memory. StandFor
 * fills the map that EncryptedSource checks first; Decrypt keys the shared cipher manager anew on
 * each call.
 */
#include "app/viewing_session.h"

#include "app/encrypted_names.h"
#include "components/file_utils.h"
#include "crypto/managers.h"
#include "crypto/stream.h"

namespace morvel {

SecureBuffer TViewingSession::Decrypt(const std::string& encrypted, std::string_view password)
{
    TFileStream input(encrypted, TFileMode::OpenRead);
    TMemoryStream output;
    // The shared manager is keyed before every decode, and the whole file, input.Size() bytes,
    // goes through in one pass.
    cipher_.InitKey(password);
    cipher_.CipherInstance().ProcessStream(&input, &output, actDecode, input.Size());
    input.Close();
    return output.Release();
}

SecureBuffer TViewingSession::ReadPlain(const std::string& fileName)
{
    TFileStream input(fileName, TFileMode::OpenRead);
    SecureBuffer bytes(static_cast<std::size_t>(input.Size()));
    input.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    input.Close();
    return bytes;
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
    // A name on disk, or an empty one, is read as it is; only an absent name looks for an
    // encrypted sibling.
    if (name.empty() || PathExists(name))
        return {};
    const std::string sibling = MapOutputName(name, "", true);
    // The sibling must exist, carry an encrypted name and not be a folder; anything else gives
    // empty, which means plain reading.
    return PathExists(sibling) && IsEncryptedName(sibling) && !IsDirectory(sibling) ? sibling : std::string();
}

} // namespace morvel
