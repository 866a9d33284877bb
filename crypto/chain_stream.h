#pragma once
// Saving and loading protection chains, and the vectors of a chain as one
// text.
//
// Chain stream, integers little-endian:
//   head    2  n in the low byte, NOT n in the high byte (n = 0..255 objects);
//              a chain of none is 00 FF and nothing follows
//   random  4  salt of the password check
//   check   4  password check: CRC-32 update, from the salt, over the
//              RipeMD-256 digest of the salt scrambled by the chain itself
//   records    per object from the first to the last: 4-byte class identity,
//              4-byte length L (at most 0xFFFFFF), L bytes of VectorText
//   crc     2  CRC-16 update, from 0x7A93 XOR 0xFFFF, over all the above
//
// Keyed objects of a loaded chain get their keys from the default password
// manager's password (crypto/password_manager.h), each its own: the digest
// of the previous object's key followed by the password.

#include <cstdint>
#include <string>
#include <string_view>

#include "crypto/protection.h"
#include "crypto/string_format.h"

namespace morvel {

class TStream;

// Writes the chain that starts at Protection (none: the empty chain).
// EProtection code 3 without a stream, 5 for a vector text over 0xFFFFFF
// bytes, 6 for a chain of more than 255 objects.
bool SaveToStream(TProtection* protection, TStream* stream);

// Reads a chain stream from the stream's position; none for the empty chain.
// When the classes of Protection's chain match the stream's in order and
// number, that chain takes the stream's vectors and is returned; otherwise a
// new chain is built. EProtection codes: 3 no stream, 4 bad head or
// truncated stream, 5 vector too long, 7 wrong CRC, 10 unregistered class,
// 9 wrong password (new chain), 11 loading aborted.
TRef<TProtection> LoadFromStream(TProtection* protection, TStream* stream);

// Per object, in chain order: class identity, length and VectorText, as text
// in Format; empty when every vector text is empty.
std::string GetIV(TProtection* protection, int32_t format = fmtDefault);
// Gives every object of the chain its vector from Text (as made by GetIV);
// an empty Text returns every object to its saved vector. Nothing changes
// when a record does not fit its object (EProtection code 8). Returns the
// chain's vector text from before.
std::string SetIV(TProtection* protection, std::string_view text, int32_t format = fmtDefault);
// RandomizeVector on every object; returns the vector text from before.
std::string RandomizeIV(TProtection* protection, int32_t format = fmtDefault);

} // namespace morvel
