#include "app/jobs/endecode_job.h"

#include "app/core/encrypted_names.h"
#include "app/core/part_file_journal.h"
#include "app/core/plausible_kind.h"
#include "app/core/version.h"
#include "app/jobs/coding_order.h"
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
#include <filesystem>

namespace morvel {

namespace {

// The reasons of existing files left alone by a decryption whose password
// nothing proved.
constexpr const char* kKeptUnproven = "exists and was kept: no file proved the password";
constexpr const char* kKeptNotRetyped = "exists and was kept: the password was not typed again";

// One spelling per file, for names compared as strings.
std::string normalName(const std::string& name)
{
    return std::filesystem::path(name).lexically_normal().string();
}

} // namespace

void TEnDecodeJob::caption(const std::string& text)
{
    if (OnCaption)
        OnCaption(std::string(kVersionCaption) + " - " + text);
}

void TEnDecodeJob::listFile(const std::string& source, const std::string& target, bool inTree, TJobPlace place)
{
    TSourceLook look = tree_.LookAtSource(place, source);
    if (!look.Reason.empty()) {
        // Which file it is is unknown: it may be what another output would
        // replace, so its name is kept whole.
        if (look.Unknown)
            unknown_.emplace(normalName(source), look.Reason);
        report_.Skipped(source, std::move(look.Reason));
        return;
    }
    listed_.push_back({source, target, inTree, std::move(place), look.Identity});
}

bool TEnDecodeJob::refusedTarget(const TListed& file, std::optional<TFileIdentity>& existing)
{
    const std::string& target = file.Target;
    if (const auto unknown = unknown_.find(normalName(target)); unknown != unknown_.end()) {
        // Listed once, as the source it also is.
        const auto& skipped = report_.SkippedFiles();
        if (std::none_of(skipped.begin(), skipped.end(),
                         [&](const TJobReport::TEntry& entry) { return normalName(entry.Name) == unknown->first; }))
            report_.Skipped(target, unknown->second);
        return true;
    }
    // Looked at through the held folders, as the coding will reach it.
    const TJobOpened folder = tree_.TargetFolder(file.Place, false);
    if (!folder.Handle.Valid()) {
        if (folder.Changed)
            report_.Skipped(target, folder.Reason);
        // Else the name is free, or the coding says why its folder fails.
        return folder.Changed;
    }
    const std::string name = ExtractFileName(target);
    struct stat st {};
    if (::fstatat(folder.Handle.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return false;
        report_.Skipped(target, UnknownIdentity(errno));
        return true;
    }
    // A folder, device or pipe is never replaced, and a link at the name is
    // neither replaced nor written through.
    if (S_ISLNK(st.st_mode)) {
        report_.Skipped(target, "is a link; not replaced");
        return true;
    }
    if (std::string refusal = OutputRefusal(folder.Handle.Fd(), name, target, st); !refusal.empty()) {
        report_.Skipped(file.Source, std::move(refusal));
        return true;
    }
    int unreadable = 0;
    existing = RegularFileIdentity(name, folder.Handle.Fd(), unreadable);
    // Without an identity, a name that went meanwhile is free; one whose
    // identity cannot be read is not.
    if (!existing && unreadable != 0) {
        report_.Skipped(target, UnknownIdentity(unreadable));
        return true;
    }
    return false;
}

// False when the job must stop (cancelled).
bool TEnDecodeJob::planFile(TListed file)
{
    const std::string& target = file.Target;
    // Two outputs of one job under one name: the second would replace the
    // first, and one of them would be lost.
    if (const auto first = planned_.find(target); first != planned_.end()) {
        report_.Skipped(file.Source,
                        ExtractFileName(target) + " was already written from " + ExtractFileName(first->second));
        return true;
    }
    std::optional<TFileIdentity> existing;
    if (refusedTarget(file, existing))
        return true;
    // A wrong password would put garbage where the user's file was, so an
    // existing target is replaced only when the user says so, and only while
    // it is the file asked about.
    if (existing) {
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
    planned_.emplace(target, file.Source);
    plan_.push_back(
        {std::move(file.Source), target, file.InTree, existing, std::move(file.Place), file.SourceIdentity});
    return true;
}

void TEnDecodeJob::listPiece(const std::string& name, const std::string& outDir, bool encrypt)
{
    if (!IsDirectory(name)) {
        if (!encrypt && !IsEncryptedName(name)) {
            report_.Skipped(name, kNotEncrypted);
            return;
        }
        const int root = tree_.HoldSource(ExtractFilePath(name));
        if (root < 0) {
            report_.Skipped(name, std::strerror(errno));
            return;
        }
        listFile(name, MapOutputName(name, outDir, encrypt), false, {root, "", true, tree_.HoldTarget(""), ""});
        return;
    }

    caption("building filelist ...");
    const std::string base = AddPathSeparator(name);
    const int root = tree_.HoldSource(base);
    if (root < 0) {
        report_.Skipped(RemovePathSeparator(base), std::strerror(errno));
        return;
    }
    std::vector<std::string> files;
    CollectFiles(
        base + "*.*", faReadOnly | faHidden | faSysFile | faArchive, files, AttributeMatch::AnyBit, {},
        cfFullNames | cfRecursive, {},
        [this](const std::string& folder, int error) {
            report_.Skipped(RemovePathSeparator(folder), std::strerror(error));
        },
        [this, encrypt](const std::string& entry, const std::string& what) {
            if (encrypt || IsEncryptedName(entry))
                report_.Skipped(entry, "is " + what + ", not a file");
        });

    // The tree below the parent of Name is rebuilt under OutDir: its own
    // output folder is held (or made) as one, so a tree renamed meanwhile is
    // followed there and never made anew at its old name.
    const std::size_t cut = static_cast<std::size_t>(LastPos("/", name));
    const int targetRoot = tree_.HoldTarget(base.substr(std::min(cut, base.size())));
    for (const std::string& file : files) {
        if (!encrypt && !IsEncryptedName(file))
            continue;
        const std::string below = FolderBelow(file, name.substr(0, cut));
        const std::string inTree = FolderBelow(file, base);
        listFile(file, MapOutputName(file, outDir + below, encrypt), true, {root, inTree, false, targetRoot, inTree});
    }
}

std::optional<bool> TEnDecodeJob::settlePassword()
{
    caption("checking the password ...");
    std::vector<std::pair<std::string, std::string>> files;
    for (const TPlanned& file : plan_)
        files.emplace_back(file.Source, file.Target);
    // Read as the coding reads them: never through a folder swapped for a
    // link meanwhile.
    const TPasswordProof proof = ProvePassword(cipher_.CipherInstance(), files, [this](std::size_t index) {
        return tree_.OpenSource(plan_[index].Place, plan_[index].Source).Handle;
    });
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
    // No check can tell noise from these files (no kind, or a short text):
    // a typo would put noise in their place, so the password is typed again
    // first.
    std::vector<bool> unjudged(plan_.size());
    for (std::size_t index = 0; index < plan_.size(); ++index)
        unjudged[index] = plan_[index].Replaceable && !proof.Judged[index];
    const auto first = std::find(unjudged.begin(), unjudged.end(), true);
    if (first == unjudged.end())
        return std::nullopt;
    if (OnRetype) {
        if (OnRetype(plan_[static_cast<std::size_t>(first - unjudged.begin())].Source))
            return std::nullopt;
        report_ = {};
        report_.Cancel();
        report_.LeavePasswordUnproven();
        return false;
    }
    std::vector<TPlanned> judged;
    for (std::size_t index = 0; index < plan_.size(); ++index) {
        if (unjudged[index])
            report_.Skipped(plan_[index].Target, kKeptNotRetyped);
        else
            judged.push_back(std::move(plan_[index]));
    }
    plan_ = std::move(judged);
    return std::nullopt;
}

// A tree changed under the job is a skip (of what changed); anything else
// fails the file.
void TEnDecodeJob::listUnopened(const std::string& changed, const std::string& source, const TJobOpened& opened)
{
    if (opened.Changed)
        report_.Skipped(changed, opened.Reason);
    else
        report_.Failed(source, opened.Reason);
}

bool TEnDecodeJob::codeOne(const TPlanned& file, bool encrypt)
{
    const bool replaces = file.Replaceable.has_value();
    if (freeNamesOnly_ && replaces) {
        report_.Skipped(file.Target, kKeptUnproven);
        return false;
    }
    caption(file.Target);
    const TJobOpened source = tree_.OpenSource(file.Place, file.Source);
    if (!source.Handle.Valid()) {
        listUnopened(file.Source, file.Source, source);
        return false;
    }
    // Nothing the job wrote is read by it; a file that cannot be told from
    // its outputs is not read either.
    int unreadable = 0;
    const std::optional<TFileIdentity> read = RegularFileIdentity(source.Handle.Fd(), unreadable);
    if (!read) {
        report_.Skipped(file.Source, UnknownIdentity(unreadable ? unreadable : EIO));
        return false;
    }
    if (ownOutputs_.contains({read->Device, read->Inode}) || ownNames_.contains(normalName(file.Source))) {
        report_.Skipped(file.Source, "was written by this job; not read again");
        return false;
    }
    const TJobOpened folder = tree_.TargetFolder(file.Place, file.InTree);
    if (!folder.Handle.Valid()) {
        listUnopened(file.Target, file.Source, folder);
        return false;
    }
    TOutputTerms terms;
    terms.Replaceable = file.Replaceable;
    terms.SourceFd = source.Handle.Fd();
    terms.Folder = folder.Handle.Fd();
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
    } catch (const EOutputInTheWay& inTheWay) {
        report_.Skipped(file.Target, AppearedMeanwhile(inTheWay.KeptAs));
        return false;
    } catch (const EOutputRefused& refused) {
        if (doubt.empty()) {
            report_.Failed(file.Target, refused.what());
        } else {
            report_.FailKindCheck();
            report_.Skipped(file.Target, "exists and was kept: the decrypted file " + doubt);
        }
        return false;
    } catch (const std::exception& e) {
        report_.Failed(file.Source, e.what());
        return false;
    }
    if (const std::optional<TFileIdentity> written =
            RegularFileIdentity(ExtractFileName(file.Target), folder.Handle.Fd()))
        ownOutputs_.emplace(written->Device, written->Inode);
    else
        ownNames_.insert(normalName(file.Target));
    if (doubt.empty()) {
        report_.Written(file.Target);
    } else {
        report_.FailKindCheck();
        report_.WrittenWithDoubt(file.Target, "written, but it " + doubt);
    }
    return true;
}

void TEnDecodeJob::codePlan(bool encrypt)
{
    std::vector<TCodingStep> steps;
    for (const TPlanned& file : plan_)
        steps.push_back({file.SourceIdentity, file.Replaceable});
    const std::vector<std::optional<std::size_t>> replaced = ReplacedSources(steps);
    std::vector<bool> written(plan_.size(), false);
    for (const std::size_t step : CodingOrder(replaced)) {
        const TPlanned& file = plan_[step];
        // A source of this job is replaced only once its bytes are in its
        // own output.
        if (const std::optional<std::size_t> source = replaced[step]; source && !written[*source]) {
            report_.Skipped(file.Target, "is also a file this job reads, and its output was not written; kept");
            continue;
        }
        written[step] = codeOne(file, encrypt);
    }
}

bool TEnDecodeJob::DoEnDecode(const std::vector<std::string>& names, const std::string& outDir, bool encrypt)
{
    // However the job ends, no recorded part file outlives it.
    const TScopeExit removeLeftParts([] { RemoveLeftPartFiles(); });
    replaceAll_ = skipAll_ = freeNamesOnly_ = false;
    plan_.clear();
    planned_.clear();
    listed_.clear();
    ownOutputs_.clear();
    ownNames_.clear();
    unknown_.clear();
    report_ = {};
    // Every folder is held before the first question: what is renamed or
    // swapped while one is open changes nothing.
    tree_.Reset(outDir);
    for (const std::string& name : names)
        listPiece(name, outDir, encrypt);
    for (TListed& file : listed_)
        if (!planFile(std::move(file))) {
            report_ = {};
            report_.Cancel();
            return false;
        }
    listed_.clear();
    if (!encrypt)
        if (const std::optional<bool> settled = settlePassword())
            return *settled;
    codePlan(encrypt);
    return true;
}

} // namespace morvel
