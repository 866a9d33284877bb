#include "app/instances/instance_handover.h"

#include <filesystem>

namespace morvel {

namespace {

constexpr const char* kExiting = "EXITING";
constexpr const char* kParam1 = "Param1";
constexpr const char* kHandOver = "HandOver";
constexpr const char* kTaken = "Taken";

} // namespace

std::string TInstanceHandOver::HandedArgument(const std::string& first)
{
    if (first.empty() || first.front() == '-' || first.front() == '/')
        return first;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(first, error);
    return error ? first : absolute.string();
}

bool TInstanceHandOver::LastInstance() const
{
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

void TInstanceHandOver::Offer(const std::string& argument, const std::string& ownId)
{
    values_.Set(kExiting, "");
    values_.Set(kParam1, argument);
    // An answer left from an earlier offer must not be taken for this one's.
    values_.Set(kTaken, "");
    values_.Set(kHandOver, ownId);
    values_.Publish();
}

TOfferState TInstanceHandOver::Answer(const std::string& ownId) const
{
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
    offer.Argument = values_.Get(kParam1);
    offer.OfferedBy = values_.Get(kHandOver);
    offer.Dde = offer.Argument.starts_with("-DDE");
    offer.View = !offer.Argument.empty() && offer.Argument.front() != '-';
    return offer;
}

void TInstanceHandOver::Accept(const THandedOver& offer)
{
    values_.Set(kExiting, "");
    values_.Set(kParam1, "");
    values_.Set(kHandOver, "");
    if (!offer.OfferedBy.empty())
        values_.Set(kTaken, offer.OfferedBy);
    values_.Publish();
}

} // namespace morvel
