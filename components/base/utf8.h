// UTF-8 sequences in byte strings: one definition of what a valid sequence
// is, shared by the file-name conversion and the HTML engine.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvel {

// Length (1 to 4) of the valid sequence that starts at pos; 0 when none does
// (overlong forms, surrogates, codes past U+10FFFF, cut-off sequences).
int Utf8SequenceLength(std::string_view text, std::size_t pos);

// How many bytes at pos begin a valid sequence, as far as they go: its whole
// length when it is valid, fewer when a byte that cannot follow or the end
// of the text cuts it short; 0 when the byte at pos starts none.
int Utf8PrefixLength(std::string_view text, std::size_t pos);

// The code point of the valid sequence of Length bytes at pos.
char32_t Utf8CodeAt(std::string_view text, std::size_t pos, int length);

// Writes the UTF-8 of Code (up to four bytes) at Out and returns the end;
// surrogates and codes past U+10FFFF are no character and write U+FFFD.
char* PutUtf8(char* out, char32_t code);
void AppendUtf8(std::string& text, char32_t code);

bool IsValidUtf8(std::string_view text);

} // namespace morvel
