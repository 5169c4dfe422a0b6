// The install and repair job of an engine version, from the catalog the user saw.
#include <stdexcept>
#include <utility>

#include "gui/view.h"

namespace hub {

void View::install(std::string version, bool repair, std::function<void()> then) {
    const std::string catalog = hub->feed();
    if (catalog.empty()) {
        requireEngine(*this, version);
        return;
    }
    const std::string label = (repair ? "Repairing Korvel " : "Installing Korvel ") + version;
    work(label, [this, version, repair, then = std::move(then), catalog,
                 channel = hub->effectiveChannel()](Hub& copy) -> std::function<void()> {
        copy.reload();
        if (copy.feed() != catalog || copy.effectiveChannel() != channel) {
            throw std::runtime_error("Update source changed. Choose the engine again.");
        }
        copy.install(version, repair, "");
        return [this, version, repair, then] {
            if (then) {
                then();
            } else {
                setStatus("Korvel " + version + (repair ? " repaired." : " installed."), false);
            }
        };
    });
}

}  // namespace hub
