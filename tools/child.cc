// A child program for the launcher's tests; the first argument picks what it does:
//   exit CODE ...           exits with CODE, ignoring the other arguments
//   print out|err N CODE    writes N bytes to standard output or error, exits with CODE
//   spam                    writes to standard output until that fails
//   argv ...                writes its working folder and each later argument, each ended by NUL
//   env                     writes each environment entry, each ended by NUL
//   fds                     writes its open descriptor numbers, space-separated
//   streams                 writes what 0, 1 and 2 are (null, closed, other); the exit code has
//                           bit N set when stream N is not /dev/null
//   signals                 exits with 0 when every signal action is the default and none is blocked
//   raise N                 ends itself with signal N
//   sleep MS [CODE]         sleeps, then exits with CODE (0)
//   interrupt               sends SIGINT and SIGQUIT to its parent
//   ids                     writes its process group and session ids
//   pid                     writes its process id and a newline, then sleeps
//   tree                    starts a grandchild that sleeps, writes its process id and a
//                           newline, then sleeps
//   echo                    copies standard input to standard output
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

void writeAll(int descriptor, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(descriptor, text.data() + done, text.size() - done);
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}

[[noreturn]] void sleepForever() {
    for (;;) pause();
}

std::string describeStream(int descriptor, int& notNull) {
    struct stat stream {};
    struct stat null {};
    if (fstat(descriptor, &stream) != 0) {
        notNull |= 1 << descriptor;
        return "closed";
    }
    if (stat("/dev/null", &null) == 0 && S_ISCHR(stream.st_mode) && stream.st_rdev == null.st_rdev) {
        return "null";
    }
    notNull |= 1 << descriptor;
    return "other";
}

int listDescriptors() {
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return 1;
    std::vector<int> numbers;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.') continue;
        const int number = std::atoi(entry->d_name);
        if (number != dirfd(folder)) numbers.push_back(number);
    }
    closedir(folder);
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) text += (i ? " " : "") + std::to_string(numbers[i]);
    writeAll(1, text);
    return 0;
}

bool signalsAreDefault() {
    sigset_t blocked;
    sigprocmask(SIG_SETMASK, nullptr, &blocked);
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction action {};
        if (sigismember(&blocked, number) == 1) return false;
        if (sigaction(number, nullptr, &action) == 0 && action.sa_handler != SIG_DFL) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    auto number = [&](int index, int fallback) { return index < argc ? std::atoi(argv[index]) : fallback; };
    if (mode == "exit") return number(2, 0);
    if (mode == "print") {
        const int descriptor = std::strcmp(argv[2], "err") == 0 ? 2 : 1;
        writeAll(descriptor, std::string(static_cast<std::size_t>(number(3, 0)), 'x'));
        return number(4, 0);
    }
    if (mode == "spam") {
        const std::string block(4096, 'x');
        while (write(1, block.data(), block.size()) > 0) {
        }
        return 0;
    }
    if (mode == "argv") {
        std::string text = get_current_dir_name();
        text += '\0';
        for (int i = 2; i < argc; ++i) text += std::string(argv[i]) + '\0';
        writeAll(1, text);
        return 0;
    }
    if (mode == "env") {
        std::string text;
        for (char** entry = environ; *entry != nullptr; ++entry) text += std::string(*entry) + '\0';
        writeAll(1, text);
        return 0;
    }
    if (mode == "fds") return listDescriptors();
    if (mode == "streams") {
        int notNull = 0;
        std::string text;
        for (int descriptor = 0; descriptor < 3; ++descriptor) {
            text += (descriptor ? " " : "") + describeStream(descriptor, notNull);
        }
        writeAll(1, text);
        return notNull;
    }
    if (mode == "signals") return signalsAreDefault() ? 0 : 1;
    if (mode == "raise") {
        raise(number(2, SIGTERM));
        return 0;
    }
    if (mode == "sleep") {
        usleep(static_cast<useconds_t>(number(2, 0)) * 1000);
        return number(3, 0);
    }
    if (mode == "interrupt") {
        kill(getppid(), SIGINT);
        kill(getppid(), SIGQUIT);
        return 0;
    }
    if (mode == "ids") {
        writeAll(1, std::to_string(getpgrp()) + " " + std::to_string(getsid(0)));
        return 0;
    }
    if (mode == "pid") {
        writeAll(1, std::to_string(getpid()) + "\n");
        sleepForever();
    }
    if (mode == "tree") {
        const pid_t grandchild = fork();
        if (grandchild == 0) sleepForever();
        writeAll(1, std::to_string(grandchild) + "\n");
        sleepForever();
    }
    if (mode == "echo") {
        char buffer[4096];
        ssize_t got;
        while ((got = read(0, buffer, sizeof buffer)) > 0)
            writeAll(1, std::string(buffer, static_cast<std::size_t>(got)));
        return 0;
    }
    return 2;
}
