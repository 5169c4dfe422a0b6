// A program with platform::CloseSignals, for its tests: writes "ready" once the watch is on and
// "close" for each close signal taken, each on a line, and ends (0) when standard input ends.
#include <unistd.h>

#include <cstdio>

#include "platform/close_signals.h"

namespace {

void writeLine(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

}  // namespace

int main() {
    korvel::platform::CloseSignals signals([] { writeLine("close\n"); });
    writeLine("ready\n");
    char byte;
    while (::read(0, &byte, 1) > 0) {
    }
    return 0;
}
