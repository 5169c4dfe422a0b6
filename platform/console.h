// Whether the program's standard streams are attached to a terminal the user types at.
#pragma once

namespace korvel::platform {

enum class StandardStream { Input, Error };

bool isConsole(StandardStream stream);

}  // namespace korvel::platform
