// A View in this process over a hidden window on a private X server, with the repository's
// test fonts and a storage folder of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "core/hub.h"
#include "gui/view.h"
#include "render/ui/ui_context.h"
#include "render/window/window.h"
#include "tests/render/ui/test_fonts.h"
#include "tests/support/private_x_server.h"
#include "tests/support/temp_home.h"

namespace hub::testing {

using korvel::testing::testFont;
using korvel::testing::useOnlyFonts;

// Builds a Hub, a hidden window, a font context and a View for each test. The View is built from
// the other three, so it comes last in SetUp and is the first to go in TearDown. The storage
// folder and environment variables are set before the Hub is constructed.
class ViewTest : public korvel::testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        // A fatal failure here skips the test body, yet TearDown still runs; its resets do nothing
        // on the pointers left null.
        ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
        useOnlyFonts(root);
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

    // Declared before the window, so the server is still there whenever the members below are
    // destroyed.
    korvel::testing::PrivateXServer x;
    std::filesystem::path storage;
    std::unique_ptr<Hub> hub;
    std::unique_ptr<korvel::Window> window;
    std::unique_ptr<korvel::UiContext> ui;
    std::unique_ptr<View> view;
};

}  // namespace hub::testing
