// The parser's token: characters (bytes) with one source position each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvel::htmlview {

class TokenObj {
public:
    TokenObj();

    int Leng() const { return int(s_.size()); }
    const std::string& S() const { return s_; }
    const std::vector<int32_t>& I() const { return i_; }
    int Capacity() const { return capacity_; }

    void AddChar(char c, int32_t sourcePos);
    // Appends every character of another token with its position.
    void AddString(const TokenObj& token);
    // Replaces one character, keeping its position.
    void SetChar(int index, char c);
    // Removes one character and its position.
    void Remove(int index);
    void Clear();

private:
    void Reserve(int capacity);

    std::string s_;
    std::vector<int32_t> i_;
    int capacity_ = 0;
};

} // namespace morvel::htmlview
