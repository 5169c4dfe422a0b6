// Owns a job with one sleeping member, writes the member's process id and a newline, then waits
// to be killed. Tests kill it to see the member end with its owner.
#include "core/launch.h"

#include <unistd.h>

#include <filesystem>

int main() {
    korvel::platform::ignoreSigpipe();
    const korvel::Job job = korvel::Job::create();
    const std::filesystem::path child = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "child";
    korvel::platform::Handle output;
    const korvel::platform::Handle member =
        korvel::launchProcess({child, "/", {"pid"}}, false, &output, korvel::CaptureStream::Output, {}, nullptr, &job);
    char byte;
    while (read(output.get(), &byte, 1) == 1) {
        if (write(1, &byte, 1) != 1 || byte == '\n') break;
    }
    for (;;) pause();
}
