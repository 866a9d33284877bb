#include "app/jobs/password_proof.h"

#include "app/core/decrypted_head.h"
#include "app/core/plausible_kind.h"

namespace morvel {

TPasswordProof ProvePassword(TCipher& cipher, const std::vector<std::pair<std::string, std::string>>& files,
                             const std::function<TFolderHandle(std::size_t index)>& open)
{
    TPasswordProof proof;
    bool passed = false;
    for (std::size_t index = 0; index < files.size(); ++index) {
        const auto& [source, target] = files[index];
        const std::optional<TPlainKind> kind = PlainKindByName(target);
        if (!kind)
            continue;
        try {
            const TFolderHandle input = open(index);
            if (!input.Valid())
                continue; // its own coding says what became of it
            const SecureBuffer head = DecryptedHead(cipher, input.Fd(), source, kPlausibleHeadBytes);
            // An empty file says nothing of its password.
            if (head.empty())
                continue;
            std::string reason = ImplausibleReason(source, target, head.view());
            if (!reason.empty()) {
                if (!proof.Refutation)
                    proof.Refutation = TJobReport::TEntry{source, std::move(reason)};
                continue;
            }
            passed = true;
            if (ProvesPassword(*kind, head.view())) {
                proof.Proven = true;
                break;
            }
        } catch (const std::exception&) {
            continue; // its own coding says what is wrong with it
        }
    }
    if (passed)
        proof.Refutation.reset();
    return proof;
}

} // namespace morvel
