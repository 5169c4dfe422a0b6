// Test program over the Hub model. "members HOME NAME COUNT" runs COUNT transactions on the
// storage folder HOME, each adding the member NAME-i to the object "members", and retries a
// transaction refused because the lock is busy. "churn HOME" runs transactions forever, each
// writing a sequence number and a filler whose length follows from it, and prints the number
// of every transaction it finished. "once HOME" runs one transaction setting "once" to true and
// prints "written" or the message of its failure.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/hub.h"

namespace {

bool isLockRefusal(const std::runtime_error& error) {
    return std::string_view(error.what()).starts_with("Cannot lock Hub settings in ");
}

int addMembers(const char* home, const std::string& name, int count) {
    hub::Hub model(home, home);
    for (int i = 0; i < count; ++i) {
        const std::string key = name + "-" + std::to_string(i);
        for (;;) {
            try {
                model.update([&key](korvel::Json& settings) { settings.member("members").member(key) = true; });
                break;
            } catch (const std::runtime_error& error) {
                if (!isLockRefusal(error)) {
                    throw;
                }
            }
        }
    }
    return 0;
}

int churn(const char* home) {
    hub::Hub model(home, home);
    for (std::int64_t sequence = 1;; ++sequence) {
        model.update([sequence](korvel::Json& settings) {
            settings.member("sequence") = sequence;
            settings.member("filler") = std::string(static_cast<std::size_t>(1 << 20) + sequence % 7919, 'x');
        });
        std::printf("%lld\n", static_cast<long long>(sequence));
        std::fflush(stdout);
    }
}

int once(const char* home) {
    try {
        hub::Hub model(home, home);
        model.update([](korvel::Json& settings) { settings.member("once") = true; });
        std::printf("written\n");
    } catch (const std::runtime_error& error) {
        std::printf("%s\n", error.what());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const std::string_view mode = argc > 1 ? argv[1] : "";
        if (mode == "members" && argc == 5) {
            return addMembers(argv[2], argv[3], std::atoi(argv[4]));
        }
        if (mode == "churn" && argc == 3) {
            return churn(argv[2]);
        }
        if (mode == "once" && argc == 3) {
            return once(argv[2]);
        }
        std::fprintf(stderr, "usage: settings_writer members HOME NAME COUNT | churn HOME | once HOME\n");
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "settings_writer: %s\n", error.what());
        return 1;
    }
}
