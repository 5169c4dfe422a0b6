// The strict UTF-8 test (kept in platform/, which checks text too) and UTF-16 lengths.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/utf8.h"

namespace korvel {

using platform::isValidUtf8;
using platform::utf8SequenceLength;

// Length in UTF-16 code units of valid UTF-8 text: limits inherited from UTF-16 APIs count these.
std::size_t utf16Length(std::string_view utf8);

}  // namespace korvel
