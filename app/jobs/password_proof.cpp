#include "app/jobs/password_proof.h"

#include "app/core/decrypted_head.h"
#include "app/core/plausible_kind.h"

namespace morvel {

TPasswordProof ProvePassword(TCipher& cipher, const std::vector<std::pair<std::string, std::string>>& files)
{
    TPasswordProof proof;
    bool passed = false;
    for (const auto& [source, target] : files) {
        const std::optional<TPlainKind> kind = PlainKindByName(target);
        if (!kind)
            continue;
        try {
            const SecureBuffer head = DecryptedHead(cipher, source, kPlausibleHeadBytes);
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
