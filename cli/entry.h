// korvel's entry: picks the command by its first argument and turns every failure into one
// line on standard error and an exit code (0, 1, 2 for usage, or a waited program's own).
#pragma once

namespace hub {

int cliMain(int argc, char** argv);

}  // namespace hub
