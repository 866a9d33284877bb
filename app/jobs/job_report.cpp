/*
 * Records what a job did and words it: Add merges one piece's report into another, Unexpected
 * decides whether the user must be told, and Summary, Details and Listing build a caption line or
 * a longer text from heading and line. Every text puts failures first, then doubts, then skips.
 */
#include "app/jobs/job_report.h"

namespace morvel {

namespace {

// A doubted file's reason begins with "written": it needs no kind before it.
std::string line(const char* kind, const TJobReport::TEntry& entry)
{
    // With an empty kind the line starts with the name: ("failed", {"a.cxt", "cannot open"}) gives
    // "failed a.cxt: cannot open", and ("", the same entry) gives "a.cxt: cannot open".
    return (*kind ? std::string(kind) + " " : std::string()) + entry.Name + ": " + entry.Reason;
}

} // namespace

void TJobReport::Add(const TJobReport& other)
{
    written_.insert(written_.end(), other.written_.begin(), other.written_.end());
    skipped_.insert(skipped_.end(), other.skipped_.begin(), other.skipped_.end());
    failed_.insert(failed_.end(), other.failed_.begin(), other.failed_.end());
    doubted_.insert(doubted_.end(), other.doubted_.begin(), other.doubted_.end());
    cancelled_ = cancelled_ || other.cancelled_;
    proven_ = proven_ || other.proven_;
    unproven_ = unproven_ || other.unproven_;
    kindCheckFailed_ = kindCheckFailed_ || other.kindCheckFailed_;
    // The earliest refusal stays: Other's refusal replaces this one only while this report holds
    // none.
    if (!PasswordRefused())
        refusal_ = other.refusal_;
}

bool TJobReport::Unexpected() const
{
    if (!failed_.empty() || !doubted_.empty() || PasswordRefused())
        return true;
    // A skip the user chose (kKeptTarget) is expected; any other reason, such as kNotEncrypted, is
    // one the user must be told of.
    for (const TEntry& entry : skipped_)
        if (entry.Reason != kKeptTarget)
            return true;
    return false;
}

std::string TJobReport::Counts() const
{
    return std::to_string(written_.size()) + " written, " + std::to_string(skipped_.size()) + " skipped, " +
           std::to_string(failed_.size()) + " failed";
}

std::string TJobReport::heading(bool encrypt) const
{
    std::string text =
        std::string(encrypt ? "encryption" : "decryption") + (cancelled_ ? " cancelled: " : ": ") + Counts();
    // Files that fail their check under a password nothing proved are most
    // likely noise of a typo.
    if (kindCheckFailed_ && !proven_)
        text += "; wrong password or algorithm?";
    return text;
}

std::string TJobReport::Summary(bool encrypt) const
{
    // A refusal comes before the lists, since its reason alone explains why nothing was written.
    if (PasswordRefused())
        return heading(encrypt) + " (" + refusal_.Reason + ")";
    if (!failed_.empty())
        return heading(encrypt) + " (" + line("failed", failed_.front()) + ")";
    if (!doubted_.empty())
        return heading(encrypt) + " (" + line("", doubted_.front()) + ")";
    if (!skipped_.empty())
        return heading(encrypt) + " (" + line("skipped", skipped_.front()) + ")";
    return heading(encrypt);
}

std::string TJobReport::Details(bool encrypt, std::size_t limit) const
{
    std::string text = heading(encrypt);
    if (PasswordRefused())
        text += "\n" + refusal_.Reason;
    return text + Listing(limit);
}

std::string TJobReport::Listing(std::size_t limit) const
{
    std::string text;
    std::size_t shown = 0;
    // Shown keeps counting past Limit so the last line can give the number left out: five entries
    // with a limit of 3 give three lines and "and 2 more".
    for (const auto& [kind, entries] :
         {std::pair{"failed", &failed_}, std::pair{"", &doubted_}, std::pair{"skipped", &skipped_}})
        for (const TEntry& entry : *entries)
            if (shown++ < limit)
                text += "\n" + line(kind, entry);
    if (shown > limit)
        text += "\nand " + std::to_string(shown - limit) + " more";
    return text;
}

} // namespace morvel
