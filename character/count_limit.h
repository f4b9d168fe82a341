// The guard the character's file readers put in front of every allocation: a count
// read from a file is believed only if the rest of the file could hold that many
// items. Depends on the shared token reader. Every token takes at least one
// character and every token but the last a separator, so n tokens need 2n − 1 bytes.
#pragma once

#include <stdint.h>

#include "world/token_reader.h"

// True when count is zero or more and count items of tokensPerItem tokens each could
// still be in the file after the reader's position.
inline bool countFitsFile(const TokenReader& reader, int64_t count, int64_t tokensPerItem) {
    if (count < 0) return false;
    if (count == 0) return true;
    if (tokensPerItem <= 0) return false;
    const int64_t tokensLeft = ((int64_t)reader.remaining() + 1) / 2;
    return count <= tokensLeft / tokensPerItem;
}
