// A test fixture with its own X server (a PrivateXServer) named by DISPLAY for the test; HOME
// and the XDG folders as TempHome sets them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/private_x_server.h"
#include "tests/support/temp_home.h"

namespace korvel::testing {

class XvfbDisplay : public TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        server_.emplace();
        ASSERT_FALSE(server_->name().empty()) << "Xvfb did not start";
        display = server_->name();
    }

    void TearDown() override {
        server_.reset();
        TempHome::TearDown();
    }

    std::string display;

private:
    std::optional<PrivateXServer> server_;
};

}  // namespace korvel::testing
