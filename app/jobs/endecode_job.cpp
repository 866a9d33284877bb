#include "app/jobs/endecode_job.h"

#include "app/core/encrypted_names.h"
#include "app/core/part_file_journal.h"
#include "app/core/plausible_kind.h"
#include "app/core/version.h"
#include "components/base/collect_files.h"
#include "components/base/file_utils.h"
#include "components/base/string_utils.h"
#include "crypto/managers.h"
#include "crypto/replacing_file.h"
#include "crypto/scope_exit.h"
#include "crypto/secure_buffer.h"
#include "crypto/stream.h"

#include <fcntl.h>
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
    // Refused before any question: a folder, device or pipe is never replaced.
    try {
        CheckReplaceableOutput(target);
    } catch (const std::exception& refused) {
        report_.Skipped(source, refused.what());
        return true;
    }
    // A wrong password would put garbage where the user's file was, so an
    // existing target (or one an earlier file of this job writes) is replaced
    // only when the user says so.
    if (PathExists(target) || planned_.contains(target)) {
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
    plan_.push_back({source, target, inTree});
    planned_.insert(target);
    return true;
}

bool TEnDecodeJob::planPiece(const std::string& name, const std::string& outDir, bool encrypt)
{
    if (!IsDirectory(name)) {
        if (!encrypt && !IsEncryptedName(name))
            return true;
        return planFile(name, MapOutputName(name, outDir, encrypt), false);
    }

    caption("building filelist ...");
    std::vector<std::string> files;
    const std::string pattern = name + (name.ends_with('/') ? "*.*" : "/*.*");
    CollectFiles(pattern, faReadOnly | faHidden | faSysFile | faArchive, files, AttributeMatch::AnyBit, {},
                 cfFullNames | cfRecursive, {}, [this](const std::string& folder, int error) {
                     report_.Skipped(RemovePathSeparator(folder), std::strerror(error));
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

void TEnDecodeJob::codeOne(const TPlanned& file, bool encrypt)
{
    caption(file.Target);
    const std::string folder = ExtractFilePath(file.Target);
    if (file.InTree && !ForcePath(folder)) {
        report_.Failed(file.Source, "cannot create the folder " + folder + ": " + std::strerror(errno));
        return;
    }
    // Anything else thrown (the job being cancelled) ends the job.
    try {
        if (encrypt)
            cipher_.EncodeFileTo(file.Source, file.Target);
        else
            cipher_.DecodeFileTo(file.Source, file.Target);
    } catch (const std::exception& e) {
        report_.Failed(file.Source, e.what());
        return;
    }
    // A decrypted output that does not look like its kind is kept as written
    // and reported: the password or algorithm was most likely wrong.
    if (!encrypt) {
        std::string reason = implausibleReason(file.Source, file.Target);
        if (!reason.empty()) {
            report_.Failed(file.Target, std::move(reason));
            return;
        }
    }
    report_.Written(file.Target);
}

std::string TEnDecodeJob::implausibleReason(const std::string& source, const std::string& target)
{
    if (!PlainKindByName(target))
        return {};
    TFileStream output(target, TFileMode::OpenRead);
    SecureBuffer head(static_cast<std::size_t>(std::min<int64_t>(output.Size(), kPlausibleHeadBytes)));
    output.ReadBuffer(head.data(), static_cast<int64_t>(head.size()));
    return ImplausibleReason(source, target, head.view());
}

bool TEnDecodeJob::DoEnDecode(const std::vector<std::string>& names, const std::string& outDir, bool encrypt)
{
    // However the job ends, no recorded part file outlives it.
    const TScopeExit removeLeftParts([] { RemoveLeftPartFiles(); });
    replaceAll_ = skipAll_ = false;
    plan_.clear();
    planned_.clear();
    report_ = {};
    for (const std::string& name : names)
        if (!planPiece(name, outDir, encrypt)) {
            report_ = {};
            report_.Cancel();
            return false;
        }
    for (const TPlanned& file : plan_)
        codeOne(file, encrypt);
    return true;
}

} // namespace morvel
