/*
 * Keeps a token's characters with the source position of each in two parallel arrays, FS and FI,
 * which adding, removing and clearing change in step, so entry i of each describes the same
 * character.
 */
#include "htmlview/parse/token_obj.h"

#include <algorithm>
#include <stdexcept>

namespace morvel::htmlview {

namespace {
constexpr int InitialCapacity = 300;
constexpr int GrowthStep = 50;
} // namespace

TokenObj::TokenObj()
{
    Reserve(InitialCapacity);
}

// FCapacity is the requested capacity, not the storage's. AddChar raises it by GrowthStep when the
// length reaches it (300, 350, 400, ...), while the storage at least doubles: the step to 350
// reserves max(350, 2 × 300) = 600.
void TokenObj::Reserve(int capacity)
{
    FCapacity = capacity;
    // The storage grows geometrically: a token as long as a whole paragraph
    // would otherwise be copied once per step of the capacity.
    const auto grow = [capacity](auto& storage) {
        if (size_t(capacity) > storage.capacity())
            storage.reserve(std::max(size_t(capacity), 2 * storage.capacity()));
    };
    grow(FS);
    grow(FI);
}

void TokenObj::AddChar(char c, int32_t sourcePos)
{
    if (Leng() >= FCapacity)
        Reserve(FCapacity + GrowthStep);
    FS.push_back(c);
    FI.push_back(sourcePos);
}

void TokenObj::AddString(const TokenObj& token)
{
    const int needed = Leng() + token.Leng();
    if (needed > FCapacity)
        Reserve(needed + GrowthStep);
    FS.append(token.FS);
    FI.insert(FI.end(), token.FI.begin(), token.FI.end());
}

void TokenObj::SetChar(int index, char c)
{
    FS.at(size_t(index)) = c;
}

void TokenObj::Remove(int index)
{
    if (index < 0 || index >= Leng())
        throw std::out_of_range("token index out of range");
    FS.erase(size_t(index), 1);
    FI.erase(FI.begin() + index);
}

void TokenObj::Clear()
{
    FS.clear();
    FI.clear();
}

} // namespace morvel::htmlview
