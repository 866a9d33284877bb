#include "htmlview/base/token_obj.h"

#include <string.h>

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

void TokenObj::Reserve(int capacity)
{
    capacity_ = capacity;
    // The storage grows geometrically: a token as long as a whole paragraph
    // would otherwise be copied once per step of the capacity.
    const auto grow = [capacity](auto& storage) {
        if (size_t(capacity) > storage.capacity())
            storage.reserve(std::max(size_t(capacity), 2 * storage.capacity()));
    };
    grow(s_);
    grow(i_);
}

void TokenObj::AddChar(char c, int32_t sourcePos)
{
    if (Leng() >= capacity_)
        Reserve(capacity_ + GrowthStep);
    s_.push_back(c);
    i_.push_back(sourcePos);
}

void TokenObj::AddString(const TokenObj& token)
{
    const int needed = Leng() + token.Leng();
    if (needed > capacity_)
        Reserve(needed + GrowthStep);
    s_.append(token.s_);
    i_.insert(i_.end(), token.i_.begin(), token.i_.end());
}

void TokenObj::SetChar(int index, char c)
{
    s_.at(size_t(index)) = c;
}

void TokenObj::Remove(int index)
{
    if (index < 0 || index >= Leng())
        throw std::out_of_range("token index out of range");
    s_.erase(size_t(index), 1);
    i_.erase(i_.begin() + index);
}

void TokenObj::Clear()
{
    // A token holds page text, which may be a decrypted page's.
    ::explicit_bzero(s_.data(), s_.size());
    s_.clear();
    i_.clear();
}

} // namespace morvel::htmlview
