#pragma once
// The hand-over between instances through their shared values: a start
// offers its argument to the instance that lingers after its window closed,
// which takes it and answers. Map values beyond the password and algorithm
// names: EXITING ("TRUE" while the last instance lingers), Param1 (the
// argument handed over), HandOver (the process id of the instance handing
// over) and Taken (that id again, written by the lingering instance once it
// has taken the argument). The argument is kept on one line of the values:
// '%', CR and LF are written as %25, %0D and %0A, so any file name passes.

#include "app/core/shared_values.h"

#include <string>
#include <string_view>

namespace morvel {

// What an offer has come to.
enum class TOfferState { Waiting, Taken, Unanswered };

// What a start offers to the lingering instance.
struct THandedOver {
    std::string Argument;
    std::string OfferedBy; // the offering instance's id; empty: none offered
    bool Dde = false;      // "-DDE...": serve macros hidden
    bool View = false;     // a file name to show
};

class TInstanceHandOver {
public:
    explicit TInstanceHandOver(THandOverValues& values) : values_(values) {}

    // The first argument as handed over: the lingering instance runs in
    // another folder, where a relative name would be looked up.
    static std::string HandedArgument(const std::string& first);

    // This instance is the last one (or alone without the map).
    bool LastInstance() const;
    // The last instance lingers hidden.
    bool Lingering() const;
    void Linger();
    void StopLingering();

    // The start's side: offer, look for the answer, withdraw unanswered.
    // False when the argument does not fit in the shared values (a name of
    // thousands of bytes): nothing is offered, and the start shows the file
    // itself.
    bool Offer(const std::string& argument, const std::string& ownId);
    // Unanswered once no other instance is left to answer.
    TOfferState Answer(const std::string& ownId) const;
    void Withdraw();

    // The lingering side: reads the offer, then takes it and answers. Apart,
    // so that what serves the argument is ready before the start hears.
    THandedOver Offered() const;
    void Accept(const THandedOver& offer);

private:
    THandOverValues& values_;
};

} // namespace morvel
