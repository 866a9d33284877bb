#include "app/jobs/password_proof.h"

#include "app/core/decrypted_head.h"
#include "app/core/plausible_kind.h"

namespace morvel {

TPasswordProof ProvePassword(TCipher& cipher, const std::vector<std::pair<std::string, std::string>>& files,
                             const std::function<TFolderHandle(std::size_t index)>& open)
{
    TPasswordProof proof;
    proof.Judged.assign(files.size(), false);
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
            // An empty file says nothing of its password, and is what any
            // password makes of it.
            if (head.empty()) {
                proof.Judged[index] = true;
                continue;
            }
            proof.Judged[index] = JudgesPassword(*kind, head.view());
            // A failure is evidence even where a pass is not: a genuine
            // text of a few bytes rarely holds many control bytes.
            if (std::string reason = ImplausibleReason(source, target, head.view()); !reason.empty()) {
                if (!proof.Refutation)
                    proof.Refutation = TJobReport::TEntry{source, std::move(reason)};
            } else if (proof.Judged[index]) {
                proof.Proven = true;
                proof.Refutation.reset();
                break;
            }
        } catch (const std::exception&) {
            continue; // its own coding says what is wrong with it
        }
    }
    return proof;
}

} // namespace morvel
