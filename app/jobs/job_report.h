#pragma once
// What a job did with each file it was asked to code: written, skipped (and
// why) or failed (and why). The end of every job says it, in the caption and
// in the reply to a DDE macro, so nothing left out passes for done.

#include <cstddef>
#include <string>
#include <vector>

namespace morvel {

// The reason of a target left alone because the user said so.
inline constexpr const char* kKeptTarget = "exists and was kept";
// The reason of a file to decrypt whose name is no encrypted one.
inline constexpr const char* kNotEncrypted = "is not an encrypted file";
// The reason of a target whose name was taken after the question.
inline constexpr const char* kAppearedMeanwhile = "appeared while the job ran; not replaced";
// The reason of a target whose name was taken after the question; KeptAs
// names where a file that took the name while it was being replaced lies
// now, when it could not be put back (it is kept, never removed).
inline std::string AppearedMeanwhile(const std::string& keptAs)
{
    if (keptAs.empty())
        return kAppearedMeanwhile;
    return std::string(kAppearedMeanwhile) + ". The file that took its name meanwhile is kept as " + keptAs;
}

class TJobReport {
public:
    struct TEntry {
        std::string Name;
        std::string Reason;
    };

    void Written(std::string target) { written_.push_back(std::move(target)); }
    // Written, though what it says of itself gives the user reason to doubt
    // it: counted as written and listed with Reason.
    void WrittenWithDoubt(std::string target, std::string reason)
    {
        doubted_.push_back({target, std::move(reason)});
        Written(std::move(target));
    }
    // Left alone before any coding: it could not be read, or its target is
    // kept.
    void Skipped(std::string name, std::string reason) { skipped_.push_back({std::move(name), std::move(reason)}); }
    // Coding it did not give a sound output.
    void Failed(std::string name, std::string reason) { failed_.push_back({std::move(name), std::move(reason)}); }
    void Cancel() { cancelled_ = true; }
    // No file of the job showed the password right: nothing was written.
    // Name is the first file that could have shown it, Reason why it did not.
    void RefusePassword(std::string name, std::string reason) { refusal_ = {std::move(name), std::move(reason)}; }
    // A file of the job decrypted to its kind beyond doubt: the password is
    // the right one.
    void ProvePassword() { proven_ = true; }
    // A decrypted file did not look like its kind: unless the password is
    // proven, the heading says it may be wrong.
    void FailKindCheck() { kindCheckFailed_ = true; }
    // Nothing proved the password and the user tried no other (the job was
    // written anyway, to free names only, or cancelled): it is not to be
    // kept.
    void LeavePasswordUnproven() { unproven_ = true; }

    const std::vector<std::string>& WrittenFiles() const noexcept { return written_; }
    const std::vector<TEntry>& SkippedFiles() const noexcept { return skipped_; }
    const std::vector<TEntry>& FailedFiles() const noexcept { return failed_; }
    const std::vector<TEntry>& DoubtedFiles() const noexcept { return doubted_; }
    bool Cancelled() const noexcept { return cancelled_; }
    bool PasswordRefused() const noexcept { return !refusal_.Name.empty(); }
    const TEntry& PasswordRefusal() const noexcept { return refusal_; }
    bool PasswordProven() const noexcept { return proven_; }
    bool PasswordUnproven() const noexcept { return unproven_; }
    // Every file asked for was written (some may be doubted).
    bool AllWritten() const noexcept
    {
        return !cancelled_ && !PasswordRefused() && skipped_.empty() && failed_.empty();
    }
    // Every file asked for was written and none is doubted.
    bool Ok() const noexcept { return AllWritten() && doubted_.empty(); }
    // A file failed, is doubted, or was skipped for another reason than the
    // user's answer: something the user has to be told.
    bool Unexpected() const;

    // Adds Other's files after this one's (a job over several pieces).
    void Add(const TJobReport& other);

    // "2 written, 1 skipped, 0 failed".
    std::string Counts() const;
    // "encryption: " (or "encryption cancelled: ") and the counts (and
    // "; wrong password or algorithm?" after a failed check), with the
    // first failure's (else the first doubt's, else the first skip's) name
    // and reason: one line for a caption.
    std::string Summary(bool encrypt) const;
    // The summary's first part (and the refusal), then Listing(Limit).
    std::string Details(bool encrypt, std::size_t limit) const;
    // Every failed, doubted and skipped file with its reason, at most Limit
    // of them, each on a line of its own after a line end.
    std::string Listing(std::size_t limit) const;

private:
    std::string heading(bool encrypt) const;

    std::vector<std::string> written_;
    std::vector<TEntry> skipped_;
    std::vector<TEntry> failed_;
    std::vector<TEntry> doubted_;
    TEntry refusal_;
    bool cancelled_ = false;
    bool proven_ = false;
    bool unproven_ = false;
    bool kindCheckFailed_ = false;
};

} // namespace morvel
