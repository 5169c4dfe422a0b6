// A View of its own for the hub benchmarks: a temporary storage folder, a private Xvfb, a
// hidden 1160 x 738 window and the test fonts.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/hub.h"
#include "gui/view.h"
#include "render/ui/ui_context.h"
#include "render/window/window.h"
#include "tests/support/private_x_server.h"

namespace korvel::bench {

struct HubViewSetup {
    // ready is false when Xvfb could not start.
    explicit HubViewSetup(const std::string& name)
        : root(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(root / "hub");
        if (x.name().empty()) return;
        ::setenv("KORVEL_HUB_HOME", (root / "hub").c_str(), 1);
        ::setenv("KORVEL_CLOUD_URL", "http://127.0.0.1:9", 1);
        const std::filesystem::path fonts = std::filesystem::path(KORVEL_TEST_DATA_DIR) / "fonts";
        model = std::make_unique<hub::Hub>(root / "program", root / "hub");
        window = std::make_unique<Window>(1160, 738, "Korvel Hub", true);
        UiFonts uiFonts;
        uiFonts.regular = fonts / "DejaVuSans.ttf";
        uiFonts.emphasis = fonts / "DejaVuSans.ttf";
        ui = std::make_unique<UiContext>(uiFonts);
        view = std::make_unique<hub::View>(*model, *window, *ui, Theme());
        ready = true;
    }
    ~HubViewSetup() {
        view.reset();
        ui.reset();
        window.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path root;
    testing::PrivateXServer x;
    std::unique_ptr<hub::Hub> model;
    std::unique_ptr<Window> window;
    std::unique_ptr<UiContext> ui;
    std::unique_ptr<hub::View> view;
    bool ready = false;
};

}  // namespace korvel::bench
