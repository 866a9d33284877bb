#pragma once
// One encrypt or decrypt job over a file or a folder tree, free of any
// window: the main window, the shell commands and the tests all run it and
// learn of its progress and questions through callbacks.

#include <functional>
#include <string>
#include <vector>

namespace morvel {

class TCipherManager;

// An output the job wrote that is not what its source should have given.
struct TJobFailure {
    std::string Target;
    std::string Reason;
};

enum class TReplaceAnswer { Replace, ReplaceAll, Skip, SkipAll, Cancel };

class TEnDecodeJob {
public:
    explicit TEnDecodeJob(TCipherManager& cipherManager) : cipher_(cipherManager) {}

    // The caption to show (version caption and what the job is doing); the
    // window shows it and lets pending events run.
    std::function<void(const std::string& caption)> OnCaption;
    // Asked before an existing file would be replaced. Without a handler the
    // target is skipped and listed in Skipped().
    std::function<TReplaceAnswer(const std::string& target)> OnReplace;

    // Codes Name (a file, or every listed file of a folder tree mirrored
    // under OutDir, the folder's own name included unless Name ends with
    // '/') into OutDir, which must end with '/'. Sources are never changed;
    // each target appears only when it is complete. Errors of the coding
    // propagate and end the job at that file. Returns false when the user
    // cancelled at a replace question.
    bool DoEnDecode(const std::string& name, const std::string& outDir, bool encrypt);

    // Targets left alone because they existed and the answer was to skip.
    const std::vector<std::string>& Skipped() const noexcept { return skipped_; }
    // Targets written by this job object so far.
    const std::vector<std::string>& Written() const noexcept { return written_; }
    // Written targets whose plain bytes do not look like their kind (a wrong
    // password or algorithm); they stay as written, the sources untouched.
    const std::vector<TJobFailure>& Failed() const noexcept { return failed_; }

private:
    bool CodeOne(const std::string& source, const std::string& target, const std::string& captionName, bool encrypt);
    void Caption(const std::string& text);
    // Lists Target in Failed() when its bytes do not look like its kind.
    void checkDecrypted(const std::string& source, const std::string& target);

    TCipherManager& cipher_;
    bool replaceAll_ = false;
    bool skipAll_ = false;
    bool cancelled_ = false;
    std::vector<std::string> skipped_;
    std::vector<std::string> written_;
    std::vector<TJobFailure> failed_;
};

} // namespace morvel
