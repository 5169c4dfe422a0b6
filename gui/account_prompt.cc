#include <stdexcept>

#include "core/utf8.h"
#include "gui/account.h"
#include "platform/desktop.h"

namespace hub {

std::string promptSignIn(const korvel::Window& owner, const std::string& server, account::Password& password) {
    namespace platform = korvel::platform;
    const platform::OwnerWindow window = owner.nativeHandle().window;
    const std::runtime_error cannotShow("Cannot show the sign-in dialog. Use korvel cloud login EMAIL.");
    const platform::TypedLine name =
        platform::askLine("Korvel Cloud", "Sign in to " + server + " with your Korvel email or username.", window);
    if (name.answer == platform::DialogAnswer::Declined) return {};
    if (name.answer == platform::DialogAnswer::CannotAsk) throw cannotShow;
    if (name.text.empty()) throw std::runtime_error("Enter your Korvel email or username and password");
    // The name dialog cannot hold the password as well: zenity would join the two with '|'.
    const platform::HiddenLine typed = platform::askHiddenLine("Korvel Cloud", password.bytes, window);
    if (typed.answer == platform::DialogAnswer::Declined) return {};
    if (typed.answer == platform::DialogAnswer::CannotAsk) throw cannotShow;
    if (typed.tooLong || typed.size == 0 || typed.size > account::kPasswordLimit ||
        !korvel::isValidUtf8(password.text())) {
        password.clear();
        throw std::runtime_error("Expected a non-empty UTF-8 password up to 4096 bytes");
    }
    return name.text;
}

}  // namespace hub
