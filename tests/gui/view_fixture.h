// A View in this process over a hidden window on a private X server, with the repository's
// test fonts and a storage folder of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/hub.h"
#include "gui/view.h"
#include "render/ui/ui_context.h"
#include "render/window/window.h"
#include "tests/support/private_x_server.h"
#include "tests/support/temp_home.h"

namespace hub::testing {

inline std::filesystem::path testFont(const char* name) {
    return std::filesystem::path(KORVEL_TEST_DATA_DIR) / "fonts" / name;
}

// Only the test fonts, so every machine picks the same files.
inline void pinTestFonts(const std::filesystem::path& root) {
    std::ofstream(root / "fonts.conf", std::ios::trunc)
        << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << testFont("DejaVuSans.ttf").parent_path().string()
        << "</dir>\n<cachedir>" << (root / "font-cache").string() << "</cachedir>\n</fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1);
}

class ViewTest : public korvel::testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
        pinTestFonts(root);
        storage = root / "hub";
        ::setenv("KORVEL_HUB_HOME", storage.c_str(), 1);
        ::setenv("KORVEL_CLOUD_URL", "http://127.0.0.1:9", 1);
        hub = std::make_unique<Hub>(root / "program", storage);
        window = std::make_unique<korvel::Window>(1160, 738, "Korvel Hub", true);
        korvel::UiFonts fonts;
        fonts.regular = testFont("DejaVuSans.ttf");
        fonts.emphasis = testFont("DejaVuSans.ttf");
        ui = std::make_unique<korvel::UiContext>(fonts);
        view = std::make_unique<View>(*hub, *window, *ui, korvel::Theme());
    }
    void TearDown() override {
        view.reset();
        ui.reset();
        window.reset();
        ::unsetenv("FONTCONFIG_FILE");
        ::unsetenv("KORVEL_HUB_HOME");
        ::unsetenv("KORVEL_CLOUD_URL");
        TempHome::TearDown();
    }

    korvel::testing::PrivateXServer x;
    std::filesystem::path storage;
    std::unique_ptr<Hub> hub;
    std::unique_ptr<korvel::Window> window;
    std::unique_ptr<korvel::UiContext> ui;
    std::unique_ptr<View> view;
};

}  // namespace hub::testing
