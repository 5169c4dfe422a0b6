#include "gui/view.h"

namespace hub {

// No engine is offered yet: a missing engine is only reported.
const Release* View::channelRelease() const { return nullptr; }
void View::offerCheckoutEngine(const MissingVersion&, const std::string&, std::function<void(CheckoutEngine)>) {}
void View::offerCloudInstall(const std::string&, const std::string&, const std::string&, std::function<void()>) {}
void View::offerEngineInstall(const std::string&, const std::string&, std::function<void()>) {}

void requireEngine(View&, std::string) {}

BestVersion bestInstalledVersion(const std::string&, const std::vector<Runtime>&, const Release*) { return {}; }

}  // namespace hub
