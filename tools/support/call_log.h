// What the fake desktop programs share: each run appends its arguments and environment to the
// file a variable names, one record a run, for tests/support/fake_calls.h to read. Every field
// is a tag byte ('a' an argument, 'e' a NAME=value entry) and its text, ended by NUL (neither
// can hold one); an empty field ends the record.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace korvel::tools {

inline void appendCall(const char* variable, int argc, char** argv) {
    const char* log = std::getenv(variable);
    if (log == nullptr || *log == '\0') return;
    std::string record;
    auto field = [&record](char tag, const char* text) {
        record += tag;
        record += text;
        record += '\0';
    };
    for (int i = 1; i < argc; ++i) field('a', argv[i]);
    for (char** entry = environ; *entry != nullptr; ++entry) field('e', *entry);
    record += '\0';
    // One write to a file opened for appending, so records of runs at once never interleave.
    const int file = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) std::exit(70);
    const bool whole = ::write(file, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    ::close(file);
    if (!whole) std::exit(70);
}

}  // namespace korvel::tools
