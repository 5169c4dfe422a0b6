// Release channels and the official catalog of each.
#pragma once

#include <string>
#include <string_view>

namespace hub {

// "stable" or "preview" for an official catalog address, compared byte for byte; empty for
// any other address.
std::string officialChannel(std::string_view address);

// The official catalog address of "stable" or "preview"; throws for any other name.
const std::string& officialCatalog(std::string_view channel);

}  // namespace hub
