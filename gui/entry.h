// KorvelHub's front door: a project or link opened directly, or the window, and the report of
// a failure that ends the program.
#pragma once

namespace hub {

// The process entry; returns the exit code: 0, 2 when a link gave no project, 1 after a failure.
int hubMain(int argc, char** argv);

// Opens the project or link of the command line, or runs the window.
int dispatch(int argc, char** argv);

}  // namespace hub
