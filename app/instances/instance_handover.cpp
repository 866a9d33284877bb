/*
 * Implements the hand-over on THandOverValues. The starting instance calls Offer, polls Answer,
 * and calls Withdraw if the offer goes unanswered. The lingering instance reads Offered and then
 * calls Accept, which clears the offer and writes the offerer's id into Taken. A change reaches
 * the other side only with Publish. Param1 is written through oneLine and read back through
 * fromOneLine.
 */
#include "app/instances/instance_handover.h"

#include <filesystem>

namespace morvel {

namespace {

constexpr const char* kExiting = "EXITING";
constexpr const char* kParam1 = "Param1";
constexpr const char* kHandOver = "HandOver";
constexpr const char* kTaken = "Taken";

constexpr char kEscape = '%';

// The values are lines: a line end in a name would cut it there.
std::string oneLine(std::string_view text)
{
    std::string line;
    // '%' is escaped too, so a name that already holds "%0A" comes back unchanged: "a%0A" is
    // stored as "a%250A".
    for (const char c : text) {
        if (c == kEscape)
            line += "%25";
        else if (c == '\r')
            line += "%0D";
        else if (c == '\n')
            line += "%0A";
        else
            line += c;
    }
    return line;
}

std::string fromOneLine(std::string_view line)
{
    std::string text;
    // Only the three codes oneLine writes are decoded; any other '%' is kept as it stands. Near
    // the end substr yields fewer than three characters and matches no code.
    for (std::size_t i = 0; i < line.size(); ++i) {
        const std::string_view code = line.substr(i, 3);
        if (code == "%25" || code == "%0D" || code == "%0A") {
            text += code == "%25" ? kEscape : code == "%0D" ? '\r' : '\n';
            i += 2;
        } else {
            text += line[i];
        }
    }
    return text;
}

} // namespace

std::string TInstanceHandOver::HandedArgument(const std::string& first)
{
    // Options ('-'), absolute names ('/') and the empty argument pass as they are. A relative name
    // is made absolute against this process's working folder and is kept as given if that fails.
    if (first.empty() || first.front() == '-' || first.front() == '/')
        return first;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(first, error);
    return error ? first : absolute.string();
}

bool TInstanceHandOver::LastInstance() const
{
    // Without an open map the instance counts as the last.
    return !values_.IsOpen() || values_.InstanceCount() <= 1;
}

bool TInstanceHandOver::Lingering() const
{
    return values_.Get(kExiting) == "TRUE";
}

void TInstanceHandOver::Linger()
{
    if (!values_.IsOpen())
        return;
    values_.Set(kExiting, "TRUE");
    values_.Publish();
}

void TInstanceHandOver::StopLingering()
{
    if (!values_.IsOpen())
        return;
    values_.Set(kExiting, "");
    values_.Publish();
}

bool TInstanceHandOver::Offer(const std::string& argument, const std::string& ownId)
{
    // The earlier values are read first so a failed TrySet can put every one of them back.
    const std::string exiting = values_.Get(kExiting);
    const std::string taken = values_.Get(kTaken);
    const std::string offeredBy = values_.Get(kHandOver);
    values_.Set(kExiting, "");
    // An answer left from an earlier offer must not be taken for this one's.
    values_.Set(kTaken, "");
    if (!values_.TrySet(kHandOver, ownId) || !values_.TrySet(kParam1, oneLine(argument))) {
        // Too large: the values go back as they were, with nothing published.
        values_.Set(kHandOver, offeredBy);
        values_.Set(kTaken, taken);
        values_.Set(kExiting, exiting);
        return false;
    }
    values_.Publish();
    return true;
}

TOfferState TInstanceHandOver::Answer(const std::string& ownId) const
{
    // Taken is checked first, so an answer counts even if the lingering instance has ended since.
    // With no other instance counted, nothing is left to answer.
    if (values_.Get(kTaken) == ownId)
        return TOfferState::Taken;
    return values_.InstanceCount() <= 1 ? TOfferState::Unanswered : TOfferState::Waiting;
}

void TInstanceHandOver::Withdraw()
{
    values_.Set(kHandOver, "");
    values_.Set(kParam1, "");
    values_.Publish();
}

THandedOver TInstanceHandOver::Offered() const
{
    THandedOver offer;
    offer.Argument = fromOneLine(values_.Get(kParam1));
    offer.OfferedBy = values_.Get(kHandOver);
    offer.Dde = offer.Argument.starts_with("-DDE");
    // An empty Param1 is neither Dde nor View.
    offer.View = !offer.Argument.empty() && offer.Argument.front() != '-';
    return offer;
}

void TInstanceHandOver::Accept(const THandedOver& offer)
{
    values_.Set(kExiting, "");
    values_.Set(kParam1, "");
    values_.Set(kHandOver, "");
    // An empty OfferedBy leaves Taken as it was. Every change goes out in a single Publish.
    if (!offer.OfferedBy.empty())
        values_.Set(kTaken, offer.OfferedBy);
    values_.Publish();
}

} // namespace morvel
