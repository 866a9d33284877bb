#pragma once
// One encrypt or decrypt job over files and folder trees, free of any
// window: the main window, the shell commands and the tests all run it and
// learn of its progress and questions through callbacks.

#include "app/jobs/job_report.h"
#include "app/jobs/job_tree.h"
#include "crypto/file_identity.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvel {

class TCipherManager;

enum class TReplaceAnswer { Replace, ReplaceAll, Skip, SkipAll, Cancel };

class TEnDecodeJob {
public:
    explicit TEnDecodeJob(TCipherManager& cipherManager) : cipher_(cipherManager) {}

    // The caption to show (version caption and what the job is doing); the
    // window shows it and lets pending events run.
    std::function<void(const std::string& caption)> OnCaption;
    // Asked before an existing file would be replaced. Without a handler the
    // target is skipped.
    std::function<TReplaceAnswer(const std::string& target)> OnReplace;

    // Codes each of Names (a file, or every listed file of a folder tree
    // mirrored under OutDir, the folder's own name included unless the name
    // ends with '/') into OutDir, which must end with '/'. Every file is
    // looked at and every question asked before the first is coded, so a
    // Cancel writes nothing. A decryption then proves its password on the
    // first file whose kind its head shows; when none does, nothing is
    // written and the report says so. A file or folder that cannot be read
    // is passed over, a file whose coding fails is left without output, and
    // the job goes on; Report() says what became of each. Sources are never
    // changed; each target appears only when it is complete, replaces only
    // the very file the user agreed to replace, and a link at its name is
    // never written through. False when cancelled.
    bool DoEnDecode(const std::vector<std::string>& names, const std::string& outDir, bool encrypt);
    bool DoEnDecode(const std::string& name, const std::string& outDir, bool encrypt)
    {
        return DoEnDecode(std::vector<std::string>{name}, outDir, encrypt);
    }

    const TJobReport& Report() const noexcept { return report_; }
    TJobReport& Report() noexcept { return report_; }

private:
    struct TPlanned {
        std::string Source;
        std::string Target;
        bool InTree; // its folder is made when missing
        // The file at Target the user agreed to replace, as it was then.
        std::optional<TFileIdentity> Replaceable;
        TJobPlace Place;                             // where Source and Target are reached
        std::optional<TFileIdentity> SourceIdentity; // as listed
    };

    bool planPiece(const std::string& name, const std::string& outDir, bool encrypt);
    bool planFile(const std::string& source, const std::string& target, bool inTree, TJobPlace place);
    // The first planned file whose kind its head shows and why it did not
    // show it, when no such file decrypts to its kind; none when one does or
    // none can tell.
    std::optional<TJobReport::TEntry> refutedPassword();
    // Whether an output was written.
    bool codeOne(const TPlanned& file, bool encrypt);
    void codePlan(bool encrypt);
    void caption(const std::string& text);

    TCipherManager& cipher_;
    bool replaceAll_ = false;
    bool skipAll_ = false;
    std::vector<TPlanned> plan_;
    std::map<std::string, std::string> planned_; // targets of the plan so far and their sources
    std::vector<TFileIdentity> ownOutputs_;      // outputs written by this job
    TJobTree tree_;
    TJobReport report_;
};

} // namespace morvel
