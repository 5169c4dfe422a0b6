// The update channel dropdown, the change of channel and the release-state reset after a change
// of catalog.
#include "tests/gui/engines_fixture.h"

namespace hub::testing {
namespace {

class ChannelTest : public EnginesTest {
protected:
    // Paints the picker, pressing it when asked, and runs what the press queued.
    void picker(bool press) {
        const ryx::Box box{800, 89, 146, 30};
        frame(870, 104, false, [&] { view->channelPicker(box); });
        if (press) {
            frame(870, 104, true, [&] { view->channelPicker(box); });
            view->runPending();
        }
    }
};

TEST_F(ChannelTest, ThePickerShowsTheChannelWithItsTooltipAndOffersBothWithACheckOnTheCurrent) {
    struct Case {
        const char* name;
        bool official;
        const char* channel;
        const char* label;
        const char* tooltip;
    };
    const std::filesystem::path local = writeCatalog("cat", {package("1.2.0")});
    const Case cases[] = {
        {"official stable", true, "stable", "Stable", "Hub and Engine updates"},
        {"official preview", true, "preview", "Preview", "Hub and Engine updates"},
        {"local preview", false, "preview", "Preview", "Preferred Engine channel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.official) {
            hub->resetFeed();
        } else {
            hub->setFeed(local.string());
        }
        hub->channel(c.channel);
        // As every change of catalog or channel in the window does.
        view->startDownloads();
        view->menu.clear();
        picker(false);
        EXPECT_EQ(texts(), std::vector<std::string>{c.label});
        EXPECT_EQ(view->tooltip, c.tooltip);
        picker(true);
        ASSERT_EQ(view->menu.size(), 2u);
        EXPECT_EQ(view->menu[0].label, "Stable");
        EXPECT_EQ(view->menu[1].label, "Preview");
        const bool preview = std::string(c.channel) == "preview";
        EXPECT_EQ(view->menu[0].icon, preview ? Icon::None : Icon::Check);
        EXPECT_EQ(view->menu[1].icon, preview ? Icon::Check : Icon::None);
    }
}

TEST_F(ChannelTest, ChoosingTheOtherChannelStoresItAndStartsTheChecksForIt) {
    picker(true);
    const std::filesystem::path settings = storage / "hub.json";
    view->menu.at(0).action();  // the channel in force: nothing is written
    EXPECT_FALSE(std::filesystem::exists(settings));
    view->menu.at(1).action();
    EXPECT_EQ(hub->effectiveChannel(), "preview");
    EXPECT_EQ(Hub(hub->programDir(), storage).effectiveChannel(), "preview");
    EXPECT_EQ(view->releasesChannel, "preview");
    EXPECT_EQ(view->releasesFeed, hub->feed());
}

TEST_F(ChannelTest, AResetForgetsTheListLeavesTheCatalogViewAndShowsTheNotice) {
    selectCatalog(writeCatalog("cat", {package("1.2.0")}));
    view->browseReleases(false);
    settleReleases();
    ASSERT_EQ(versions(view->releases), std::vector<std::string>{"1.2.0"});
    resetReleaseState(*view, "Local catalog selected.");
    EXPECT_TRUE(view->releases.empty());
    EXPECT_FALSE(view->releasesRequested);
    EXPECT_FALSE(view->catalogOpen);
    EXPECT_EQ(view->status, "Local catalog selected.");
    EXPECT_FALSE(view->statusError);

    // A list still loading when the state is reset is not taken.
    view->browseReleases(false);
    resetReleaseState(*view, "Catalog saved.");
    settleReleases();
    EXPECT_TRUE(view->releases.empty());
    EXPECT_FALSE(view->releasesRequested);
}

}  // namespace
}  // namespace hub::testing
