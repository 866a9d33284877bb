#include "app/jobs/endecode_job.h"

#include "app/core/encrypted_names.h"
#include "app/core/part_file_journal.h"
#include "app/core/version.h"
#include "components/base/collect_files.h"
#include "components/base/file_utils.h"
#include "components/base/string_utils.h"
#include "crypto/managers.h"
#include "crypto/replacing_file.h"
#include "crypto/scope_exit.h"

namespace morvel {

void TEnDecodeJob::Caption(const std::string& text)
{
    if (OnCaption)
        OnCaption(std::string(kVersionCaption) + " - " + text);
}

// False when the job must stop (cancelled).
bool TEnDecodeJob::CodeOne(const std::string& source, const std::string& target, const std::string& captionName,
                           bool encrypt)
{
    CheckRegularFile(source);
    Caption(captionName);
    // Refused before any question: a folder, device or pipe is never replaced.
    CheckReplaceableOutput(target);
    // A wrong password would put garbage where the user's file was, so an
    // existing target is replaced only when the user says so.
    if (PathExists(target)) {
        TReplaceAnswer answer = replaceAll_ ? TReplaceAnswer::Replace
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
            skipped_.push_back(target);
            return true;
        case TReplaceAnswer::Cancel:
            cancelled_ = true;
            return false;
        }
    }
    if (encrypt)
        cipher_.EncodeFileTo(source, target);
    else
        cipher_.DecodeFileTo(source, target);
    written_.push_back(target);
    return true;
}

bool TEnDecodeJob::DoEnDecode(const std::string& name, const std::string& outDir, bool encrypt)
{
    // However the job ends, no recorded part file outlives it.
    const TScopeExit removeLeftParts([] { RemoveLeftPartFiles(); });
    cancelled_ = false;
    if (!IsDirectory(name)) {
        if (encrypt || IsEncryptedName(name))
            CodeOne(name, MapOutputName(name, outDir, encrypt), MapOutputName(name, outDir, encrypt), encrypt);
        return !cancelled_;
    }

    Caption("building filelist ...");
    std::vector<std::string> files;
    const std::string pattern = name + (name.ends_with('/') ? "*.*" : "/*.*");
    CollectFiles(pattern, faReadOnly | faHidden | faSysFile | faArchive, files, AttributeMatch::AnyBit, {},
                 cfFullNames | cfRecursive);

    // The tree below the parent of Name is rebuilt under OutDir.
    const size_t cut = static_cast<size_t>(LastPos("/", name));
    for (const std::string& file : files) {
        if (!encrypt && !IsEncryptedName(file))
            continue;
        std::string subDir = ExtractFilePath(file);
        subDir = outDir + (subDir.size() > cut ? subDir.substr(cut) : std::string());
        ForcePath(subDir);
        if (!CodeOne(file, MapOutputName(file, subDir, encrypt), MapOutputName(file, outDir, encrypt), encrypt))
            return false;
    }
    return true;
}

} // namespace morvel
