#include "app/jobs/endecode_job.h"

#include "app/core/encrypted_names.h"
#include "app/core/part_file_journal.h"
#include "app/core/plausible_kind.h"
#include "app/core/version.h"
#include "app/jobs/password_proof.h"
#include "components/base/collect_files.h"
#include "components/base/file_utils.h"
#include "components/base/string_utils.h"
#include "crypto/managers.h"
#include "crypto/replacing_file.h"
#include "crypto/scope_exit.h"
#include "crypto/secure_buffer.h"
#include "crypto/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace morvel {

namespace {

// Empty when Source can be read whole; else why not.
std::string unreadableReason(const std::string& source)
{
    if (std::string reason = NotAFileReason(source); !reason.empty())
        return reason;
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return {};
}

// The reasons of existing files left alone by a decryption whose password
// nothing proved.
constexpr const char* kKeptUnproven = "exists and was kept: no file proved the password";
constexpr const char* kKeptNotRetyped = "exists and was kept: the password was not typed again";

bool isLink(const std::string& name)
{
    struct stat st {};
    return ::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

void TEnDecodeJob::caption(const std::string& text)
{
    if (OnCaption)
        OnCaption(std::string(kVersionCaption) + " - " + text);
}

// False when the job must stop (cancelled).
bool TEnDecodeJob::planFile(const std::string& source, const std::string& target, bool inTree)
{
    if (std::string reason = unreadableReason(source); !reason.empty()) {
        report_.Skipped(source, std::move(reason));
        return true;
    }
    // Refused before any question: a folder, device or pipe is never
    // replaced, and a link at the name is neither replaced nor written
    // through.
    if (isLink(target)) {
        report_.Skipped(source, "\"" + target + "\" is a link, not a file.");
        return true;
    }
    try {
        CheckReplaceableOutput(target);
    } catch (const std::exception& refused) {
        report_.Skipped(source, refused.what());
        return true;
    }
    // A wrong password would put garbage where the user's file was, so an
    // existing target (or one an earlier file of this job writes) is replaced
    // only when the user says so, and only while it is the file asked about.
    const std::optional<TFileIdentity> existing = RegularFileIdentity(target);
    const bool own = planned_.contains(target);
    if (existing || own) {
        const TReplaceAnswer answer = replaceAll_ ? TReplaceAnswer::Replace
                                      : skipAll_  ? TReplaceAnswer::Skip
                                      : OnReplace ? OnReplace(target)
                                                  : TReplaceAnswer::Skip;
        switch (answer) {
        case TReplaceAnswer::ReplaceAll:
            replaceAll_ = true;
            break;
        case TReplaceAnswer::Replace:
            break;
        case TReplaceAnswer::SkipAll:
            skipAll_ = true;
            [[fallthrough]];
        case TReplaceAnswer::Skip:
            report_.Skipped(target, kKeptTarget);
            return true;
        case TReplaceAnswer::Cancel:
            return false;
        }
    }
    plan_.push_back({source, target, inTree, existing, own});
    planned_.insert(target);
    return true;
}

bool TEnDecodeJob::planPiece(const std::string& name, const std::string& outDir, bool encrypt)
{
    if (!IsDirectory(name)) {
        if (!encrypt && !IsEncryptedName(name)) {
            report_.Skipped(name, kNotEncrypted);
            return true;
        }
        return planFile(name, MapOutputName(name, outDir, encrypt), false);
    }

    caption("building filelist ...");
    std::vector<std::string> files;
    const std::string pattern = name + (name.ends_with('/') ? "*.*" : "/*.*");
    CollectFiles(
        pattern, faReadOnly | faHidden | faSysFile | faArchive, files, AttributeMatch::AnyBit, {},
        cfFullNames | cfRecursive, {},
        [this](const std::string& folder, int error) {
            report_.Skipped(RemovePathSeparator(folder), std::strerror(error));
        },
        [this, encrypt](const std::string& entry, const std::string& what) {
            if (encrypt || IsEncryptedName(entry))
                report_.Skipped(entry, "is " + what + ", not a file");
        });

    // The tree below the parent of Name is rebuilt under OutDir.
    const size_t cut = static_cast<size_t>(LastPos("/", name));
    for (const std::string& file : files) {
        if (!encrypt && !IsEncryptedName(file))
            continue;
        std::string subDir = ExtractFilePath(file);
        subDir = outDir + (subDir.size() > cut ? subDir.substr(cut) : std::string());
        if (!planFile(file, MapOutputName(file, subDir, encrypt), true))
            return false;
    }
    return true;
}

std::optional<bool> TEnDecodeJob::settlePassword()
{
    caption("checking the password ...");
    std::vector<std::pair<std::string, std::string>> files;
    for (const TPlanned& file : plan_)
        files.emplace_back(file.Source, file.Target);
    const TPasswordProof proof = ProvePassword(cipher_.CipherInstance(), files);
    if (proof.Proven)
        report_.ProvePassword();
    if (proof.Refutation) {
        switch (OnUnproven ? OnUnproven(*proof.Refutation) : TUnprovenAnswer::TryAgain) {
        case TUnprovenAnswer::TryAgain:
            report_ = {};
            report_.RefusePassword(proof.Refutation->Name, proof.Refutation->Reason);
            return true;
        case TUnprovenAnswer::Cancel:
            report_ = {};
            report_.Cancel();
            report_.LeavePasswordUnproven();
            return false;
        case TUnprovenAnswer::DecryptAnyway:
            freeNamesOnly_ = true;
            report_.LeavePasswordUnproven();
            return std::nullopt;
        }
    }
    if (proof.Proven || PasswordConfirmed)
        return std::nullopt;
    // No check can tell noise from these files: a typo would put noise in
    // their place, so the password is typed again first.
    const auto unjudged = [](const TPlanned& file) {
        return (file.Replaceable || file.ReplacesOwn) && !PlainKindByName(file.Target);
    };
    const auto first = std::find_if(plan_.begin(), plan_.end(), unjudged);
    if (first == plan_.end())
        return std::nullopt;
    if (OnRetype) {
        if (OnRetype(first->Source))
            return std::nullopt;
        report_ = {};
        report_.Cancel();
        report_.LeavePasswordUnproven();
        return false;
    }
    for (const TPlanned& file : plan_)
        if (unjudged(file))
            report_.Skipped(file.Target, kKeptNotRetyped);
    std::erase_if(plan_, unjudged);
    return std::nullopt;
}

void TEnDecodeJob::codeOne(const TPlanned& file, bool encrypt)
{
    const bool replaces = file.Replaceable || file.ReplacesOwn;
    if (freeNamesOnly_ && replaces) {
        report_.Skipped(file.Target, kKeptUnproven);
        return;
    }
    caption(file.Target);
    const std::string folder = ExtractFilePath(file.Target);
    if (file.InTree && !ForcePath(folder)) {
        report_.Failed(file.Source, "cannot create the folder " + folder + ": " + std::strerror(errno));
        return;
    }
    TOutputTerms terms;
    terms.Replaceable = file.Replaceable;
    if (const auto own = ownOutputs_.find(file.Target); file.ReplacesOwn && own != ownOutputs_.end())
        terms.Replaceable = own->second;
    // A decrypted output that does not look like its kind may be a damaged
    // or misnamed file of the user's, or noise of another password: it is
    // given back where its name is free, and replaces nothing.
    std::string doubt;
    if (!encrypt && PlainKindByName(file.Target)) {
        terms.Check = [&file, &doubt, replaces](TStream& output) {
            SecureBuffer head(static_cast<std::size_t>(std::min<int64_t>(output.Size(), kPlausibleHeadBytes)));
            output.ReadBuffer(head.data(), static_cast<int64_t>(head.size()));
            doubt = DoubtReason(file.Target, head.view());
            return replaces ? doubt : std::string();
        };
    }
    // Anything else thrown (the job being cancelled) ends the job.
    try {
        cipher_.CodeFileAs(file.Source, file.Target, encrypt ? actEncode : actDecode, terms);
    } catch (const EOutputInTheWay&) {
        report_.Skipped(file.Target, kAppearedMeanwhile);
        return;
    } catch (const EOutputRefused& refused) {
        if (!doubt.empty())
            report_.Skipped(file.Target, "exists and was kept: the decrypted file " + doubt);
        else
            report_.Failed(file.Target, refused.what());
        return;
    } catch (const std::exception& e) {
        report_.Failed(file.Source, e.what());
        return;
    }
    if (const std::optional<TFileIdentity> written = RegularFileIdentity(file.Target))
        ownOutputs_[file.Target] = *written;
    if (doubt.empty())
        report_.Written(file.Target);
    else
        report_.WrittenWithDoubt(file.Target, "written, but it " + doubt);
}

bool TEnDecodeJob::DoEnDecode(const std::vector<std::string>& names, const std::string& outDir, bool encrypt)
{
    // However the job ends, no recorded part file outlives it.
    const TScopeExit removeLeftParts([] { RemoveLeftPartFiles(); });
    replaceAll_ = skipAll_ = freeNamesOnly_ = false;
    plan_.clear();
    planned_.clear();
    ownOutputs_.clear();
    report_ = {};
    for (const std::string& name : names)
        if (!planPiece(name, outDir, encrypt)) {
            report_ = {};
            report_.Cancel();
            return false;
        }
    if (!encrypt)
        if (const std::optional<bool> settled = settlePassword())
            return *settled;
    for (const TPlanned& file : plan_)
        codeOne(file, encrypt);
    return true;
}

} // namespace morvel
