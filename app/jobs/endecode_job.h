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
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace morvel {

class TCipherManager;

enum class TReplaceAnswer { Replace, ReplaceAll, Skip, SkipAll, Cancel };
// When no file of a decryption shows its password right: another password,
// the job written to free names only, or nothing.
enum class TUnprovenAnswer { TryAgain, DecryptAnyway, Cancel };

class TEnDecodeJob {
public:
    explicit TEnDecodeJob(TCipherManager& cipherManager) : cipher_(cipherManager) {}

    // The caption to show (version caption and what the job is doing); the
    // window shows it and lets pending events run.
    std::function<void(const std::string& caption)> OnCaption;
    // Asked before an existing file would be replaced. Without a handler the
    // target is skipped.
    std::function<TReplaceAnswer(const std::string& target)> OnReplace;
    // Asked when no file of a decryption decrypts to its kind (Refusal: the
    // first that could have, and why not). Without a handler: TryAgain.
    std::function<TUnprovenAnswer(const TJobReport::TEntry& refusal)> OnUnproven;
    // Asked when a decryption would replace files no check can judge with a
    // password nothing proved: whether it was typed again alike for File.
    // Without a handler those files are kept.
    std::function<bool(const std::string& file)> OnRetype;
    // The password was typed twice alike or proven by an earlier decryption.
    bool PasswordConfirmed = false;

    // Codes each of Names (a file, or every listed file of a folder tree
    // mirrored under OutDir, the folder's own name included unless the name
    // ends with '/') into OutDir, which must end with '/'. Every file is
    // looked at and every question asked before the first is coded, so a
    // Cancel writes nothing. A decryption then proves its password on the
    // files whose kind their heads show; when none does, OnUnproven decides
    // (TryAgain: nothing is written and the report says so). An output that
    // does not look like its kind takes a free name only and is listed as
    // doubted. A file or folder that cannot be read is passed over, a file
    // whose coding fails is left without output, and the job goes on;
    // Report() says what became of each. Sources are never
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

    // A file found for the job, before any question.
    struct TListed {
        std::string Source;
        std::string Target;
        bool InTree;
        TJobPlace Place;
        std::optional<TFileIdentity> SourceIdentity;
    };

    // Holds Name's folders and lists its files.
    void listPiece(const std::string& name, const std::string& outDir, bool encrypt);
    void listFile(const std::string& source, const std::string& target, bool inTree, TJobPlace place);
    bool planFile(TListed file);
    // Skips Target when it or its folder may not be replaced; else the
    // identity of the file it holds, if any.
    bool refusedTarget(const TListed& file, std::optional<TFileIdentity>& existing);
    // What the files of a decryption say of its password, and the user's
    // answers to it: nothing when the job goes on to code, else what
    // DoEnDecode returns.
    std::optional<bool> settlePassword();
    void listUnopened(const std::string& changed, const std::string& source, const TJobOpened& opened);
    // Whether an output was written.
    bool codeOne(const TPlanned& file, bool encrypt);
    void codePlan(bool encrypt);
    void caption(const std::string& text);

    TCipherManager& cipher_;
    bool replaceAll_ = false;
    bool skipAll_ = false;
    bool freeNamesOnly_ = false; // decrypting with a password nothing proved
    std::vector<TPlanned> plan_;
    std::map<std::string, std::string> planned_; // targets of the plan so far and their sources
    std::vector<TListed> listed_;
    std::set<std::pair<dev_t, ino_t>> ownOutputs_; // outputs written by this job
    std::set<std::string> ownNames_;               // those whose identity could not be read
    // Files whose identity cannot be read, and why: never replaced.
    std::map<std::string, std::string> unknown_;
    TJobTree tree_;
    TJobReport report_;
};

} // namespace morvel
