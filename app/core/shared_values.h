#pragma once
// The values running instances share (the password, the algorithm names and
// the hand-over's state), as the viewing core and the hand-over see them.

#include <string>
#include <string_view>

namespace morvel {

// The shared values the hand-over reads and writes; the shared map in the
// program.
class THandOverValues {
public:
    virtual ~THandOverValues() = default;
    virtual bool IsOpen() const = 0;
    virtual int InstanceCount() = 0;
    virtual std::string Get(std::string_view name) const = 0;
    virtual void Set(std::string_view name, std::string_view value) = 0;
    // As Set, but false when the values would no longer fit in their room:
    // nothing changes then.
    virtual bool TrySet(std::string_view name, std::string_view value) = 0;
    virtual void Publish() = 0;
};

} // namespace morvel
