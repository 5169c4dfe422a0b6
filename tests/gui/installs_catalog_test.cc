// The release catalog view and the engine offer card: their texts and buttons for each state of
// the release list, and the offer's detail line.
#include <future>

#include "gui/installs_offer.h"
#include "tests/gui/installs_fixture.h"

namespace hub::testing {
namespace {

namespace fs = std::filesystem;

// The release-list states a test puts the View in.
struct ListState {
    std::vector<Release> releases;
    // False means the list was never asked for. The offer card then says it is still checking,
    // while the catalog view already reports that there are no releases.
    bool requested = false;
    // Takes effect through a pending future rather than a flag, see set().
    bool loading = false;
    std::string error;
};

// Lets a test put the view's release list into a chosen state without fetching it. The usual order
// is useLocalCatalog(), then set(), then a paint call, so that what set() wrote is in force when
// the frame is drawn.
class CatalogTest : public InstallsTest {
protected:
    void TearDown() override {
        // The pending future is dropped before the base class tears down, so nothing there can
        // meet a task whose promise is never fulfilled.
        view->releasesTask = {};
        InstallsTest::TearDown();
    }
    void set(const ListState& state) {
        view->releases = state.releases;
        view->releasesRequested = state.requested;
        view->releasesError = state.error;
        // A request in flight is a future without a result yet.
        held = {};
        // A promise hands out its future only once, so each call needs the fresh one made above.
        // When not loading, the view gets a default-constructed future, which is not valid() and
        // so stands for no request at all.
        view->releasesTask = state.loading ? held.get_future() : std::future<std::vector<Release>>();
    }
    // The catalog really holds 1.4.0, so an install started from a row has a package to work on,
    // while the rows themselves come from set().
    void useLocalCatalog() {
        korvel::testing::buildPackages(catalogPath(), {enginePackage("1.4.0")});
        hub->setFeed(catalogPath().string());
        view->reload();
    }
    // Paints one frame with the pointer at (x, y). The default position lies left of kLeft and
    // therefore hovers nothing on the page.
    void paintCatalog(float x = 0, float y = 0, bool down = false) {
        frame(x, y, down, [&] { view->paintCatalog(kLeft, kRight); });
    }
    void paintOffer(float x = 0, float y = 0, bool down = false) {
        frame(x, y, down, [&] { view->paintEngineOffer(kLeft, kRight); });
    }
    // Leaves out whatever starts above y = 76, where the header is. Header labels such as Refresh
    // must be looked up with textNamed() instead.
    std::vector<std::string> pageTexts() const {
        std::vector<std::string> shown;
        for (const drevo::DrawnText& text : drawn) {
            if (text.box.y >= 76) shown.push_back(text.text);
        }
        return shown;
    }

    // A member rather than a local of set(): a promise destroyed without a value makes its future
    // ready with a broken_promise error, and the list would no longer count as loading.
    std::promise<std::vector<Release>> held;
};

// A managed installation of the version as the Hub lists it.
Runtime managed(const std::string& version, bool ready) {
    Runtime install;
    // Nothing here creates this folder. The entry exists only in the view's list, and ready alone
    // tells an intact copy from one that lost files.
    install.bin = "/storage/versions/" + version;
    install.version = version;
    install.channel = "stable";
    install.managed = true;
    install.ready = ready;
    return install;
}

const Release kPreview{"1.5.0", "preview", 2147483648, "aa"};
// 1.4 x 1024^3 is 1503238553.6, rounded up to a whole byte.
const Release kStable{"1.4.0", "stable", 1503238554, "bb"};
// One byte short of 1 MiB keeps the KiB unit, and 1048575 / 1024 = 1023.999 rounds to "1024 KiB".
const Release kOlder{"1.3.0", "stable", 1048575, "cc"};

TEST_F(CatalogTest, TheCatalogViewListsEachReleaseWithWhatCanBeDoneWithIt) {
    useLocalCatalog();
    // Replaces what reload() found. 1.5.0 has no entry and gets Install, 1.4.0 is ready and gets
    // Installed, 1.3.0 is not ready and gets Repair.
    view->installs = {managed("1.4.0", true),
                      managed("1.3.0", false)};
    set({{kPreview, kStable, kOlder}, true, false, ""});
    paintCatalog();
    EXPECT_EQ(pageTexts(), (std::vector<std::string>{catalogPath().string(), "Korvel 1.5.0", "Preview", "2.0 GiB",
                                                     "Install", "Korvel 1.4.0", "Stable", "1.4 GiB", "Installed",
                                                     "Korvel 1.3.0", "Stable", "1024 KiB", "Repair"}));
    EXPECT_NE(textNamed("Refresh"), nullptr);
    const drevo::DrawnText* installed = textNamed("Installed");
    ASSERT_NE(installed, nullptr);
    // The muted colour sets this plain label apart from the buttons in the other rows.
    EXPECT_EQ(installed->colour, view->muted);
    // A release whose channel text is empty keeps its name centred on the row.
    set({{Release{"1.2.0", "", 0, "dd"}}, true, false, ""});
    paintCatalog();
    const drevo::DrawnText* name = textNamed("Korvel 1.2.0");
    ASSERT_NE(name, nullptr);
    // The first row starts at 132 and is 60 high, so its middle is 162 and the name's box starts
    // 12 above it, at 150.
    EXPECT_EQ(name->box.y, 132 + 30 - 12);
    // A size of zero is still printed, not left blank.
    EXPECT_NE(textNamed("0 KiB"), nullptr);
}

TEST_F(CatalogTest, TheCatalogViewSaysWhyItListsNothing) {
    useLocalCatalog();
    struct Case {
        ListState state;
        std::vector<std::string> page;  // below the header
        // False means that "Loading…" is shown and Refresh is not; a frame never has both.
        bool refresh;
    } cases[] = {
        {{{}, false, false, ""}, {catalogPath().string(), "No releases available"}, true},
        {{{}, true, true, ""}, {catalogPath().string()}, false},
        {{{}, true, false, ""}, {catalogPath().string(), "No releases available"}, true},
        {{{}, true, false, "Cannot read the release catalog."}, {catalogPath().string(), "Cannot read the release catalog."}, true},
    };
    // Only a running request leaves the page empty below the address. A list never asked for reads
    // the same as one that came back empty, and an error takes the place of that message.
    for (const Case& c : cases) {
        set(c.state);
        paintCatalog();
        EXPECT_EQ(pageTexts(), c.page) << c.state.loading << c.state.error;
        EXPECT_EQ(textNamed("Refresh") != nullptr, c.refresh);
        EXPECT_EQ(textNamed("Loading…") != nullptr, !c.refresh);
    }
    // The official catalog is named as such rather than by its address.
    hub->resetFeed();
    view->reload();
    set({});
    paintCatalog();
    EXPECT_NE(textNamed("Official catalog"), nullptr);
}

TEST_F(CatalogTest, TheInstallButtonOfARowInstallsItsRelease) {
    useLocalCatalog();
    set({{kStable}, true, false, ""});
    paintCatalog();
    // The row's button is pressed at x = 1080, y = 162, the middle of the first row. The press
    // only queues an action, which runPending() then carries out.
    paintCatalog(kRight - 48, 132 + 30, true);
    view->runPending();
    EXPECT_EQ(view->busyLabel, "Installing Korvel 1.4.0");
    // The installation runs in a task; finishJob() waits for it and lets update() take the result,
    // without which status and installs would not change.
    finishJob();
    EXPECT_EQ(view->status, "Korvel 1.4.0 installed.");
    EXPECT_FALSE(view->statusError);
    ASSERT_EQ(view->installs.size(), 1u);
    EXPECT_TRUE(view->installs[0].ready);
    // Installed now: the row offers nothing to press.
    paintCatalog();
    EXPECT_NE(textNamed("Installed"), nullptr);
    // The frame painted just before had the button up, so this is a new press and not the earlier
    // one still held.
    paintCatalog(kRight - 48, 132 + 30, true);
    EXPECT_FALSE(static_cast<bool>(view->pending));
}

TEST_F(CatalogTest, TheEngineOfferNamesTheChannelsNewestReleaseAndInstallsOrRepairsIt) {
    useLocalCatalog();
    set({{kPreview, kStable}, true, false, ""});
    view->page = 1;
    paintOffer();
    // kPreview is newer, but the channel in force is stable, so 1.4.0 is offered.
    EXPECT_EQ(pageTexts(), (std::vector<std::string>{"Korvel Engine 1.4.0",
                                                     "Stable  ·  1.4 GiB  ·  " + catalogPath().string(), "Install"}));
    const drevo::DrawnText* install = textNamed("Install");
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->colour, view->canvas.theme().on_accent);
    // A managed copy that lost files is repaired instead.
    view->installs = {managed("1.4.0", false)};
    // The card is centred between the header's end at 76 and 738, then raised by 20: (676, 387).
    // Its button is 78 lower, at y = 465.
    const float cx = (kLeft + kRight) / 2, cy = (738 + 76) / 2.0f - 20;
    paintOffer();
    paintOffer(cx, cy + 78, true);
    EXPECT_NE(textNamed("Repair"), nullptr);
    view->runPending();
    EXPECT_EQ(view->busyLabel, "Repairing Korvel 1.4.0");
    // The job has to end before the fixture goes away; its outcome is not examined here.
    finishJob();
}

TEST_F(CatalogTest, TheEngineOfferExplainsEachStateOfTheReleaseList) {
    struct Case {
        bool catalog;
        ListState state;
        std::string detail;
        std::string button;  // the first button's label
        // True while the list is not known yet: the card already shows Install, but in the faint
        // colour.
        bool placeholder;
    } cases[] = {
        {false, {}, "Release catalog disabled", "Set catalog", false},
        {true, {}, "Checking for releases…", "Install", true},
        {true, {{}, true, true, ""}, "Checking for releases…", "Install", true},
        {true, {{}, true, false, ""}, "No stable release in this catalog", "Refresh", false},
        {true, {{kPreview}, true, false, ""}, "No stable release in this catalog", "Refresh", false},
        {true, {{}, true, false, "Cannot read the release catalog."}, "Catalog unavailable", "Refresh", false},
    };
    korvel::testing::buildPackages(catalogPath(), {enginePackage("1.4.0")});
    for (const Case& c : cases) {
        // An empty feed disables the catalog.
        hub->setFeed(c.catalog ? catalogPath().string() : "");
        view->reload();
        set(c.state);
        // Needed in each pass, because the previous one ended on page 0.
        view->page = 1;
        paintOffer();
        EXPECT_EQ(pageTexts(), (std::vector<std::string>{"Korvel Engine", c.detail, c.button})) << c.detail;
        const drevo::DrawnText* button = textNamed(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->colour == view->faint, c.placeholder) << c.detail;
        // A single button, centred under the card.
        EXPECT_NEAR(button->box.x + button->box.width / 2, (kLeft + kRight) / 2 + (c.placeholder ? 0 : 12), 2)
            << c.detail;

        // On the Projects page a second button leads to the other releases.
        view->page = 0;
        paintOffer();
        EXPECT_NE(textNamed(c.catalog ? "All versions" : "Installs"), nullptr) << c.detail;
    }
}

TEST_F(CatalogTest, TheOfferShowsTheFailureOnHoverAndItsButtonsAct) {
    const float cx = (kLeft + kRight) / 2, cy = (738 + 76) / 2.0f - 20;
    korvel::testing::buildPackages(catalogPath(), {enginePackage("1.4.0")});
    hub->setFeed(catalogPath().string());
    view->reload();
    set({{}, true, false, "Cannot read the release catalog."});
    view->page = 1;
    // The detail line only says "Catalog unavailable"; the full error appears as a tooltip when
    // the pointer is on that line, 33 below the centre.
    paintOffer(cx, cy + 33);
    EXPECT_EQ(view->tooltip, "Cannot read the release catalog.");
    paintOffer(cx, cy + 78, true);
    EXPECT_TRUE(static_cast<bool>(view->pending));  // Refresh asks for the list again

    // Without a catalog: Set catalog leads to Settings, and on Projects the second button to Installs.
    hub->setFeed("");
    view->reload();
    set({});
    // Pages are 0 for Projects, 1 for Installs and 2 for Settings. Installs has one button at the
    // centre, Projects has two, 74 to either side of it.
    const struct {
        std::int32_t page;
        float x;
        std::int32_t lands;
    } presses[] = {{1, cx, 2}, {0, cx - 74, 2}, {0, cx + 74, 1}};
    for (const auto& press : presses) {
        view->page = press.page;
        // A frame with the button up comes first, so that each pass makes a press of its own.
        paintOffer();
        paintOffer(press.x, cy + 78, true);
        view->runPending();
        EXPECT_EQ(view->page, press.lands) << press.page << " " << press.x;
    }
}

TEST(OfferDetail, NamesTheReleaseOrWhatKeepsOneFromBeingOffered) {
    const Release release{"1.4.0", "stable", 1503238554, "bb"};
    struct Case {
        const Release* release;
        // In the two closing flags, true then false is a list that has arrived. Both true and both
        // false read as still checking, unless the catalog is disabled.
        OfferCatalog catalog;
        std::string detail;
    } cases[] = {
        {&release, {"/srv/releases/catalog.json", "local", "stable", "", true, false},
         "Stable  ·  1.4 GiB  ·  /srv/releases/catalog.json"},
        {&release, {"https://releases.example/catalog.json", "https", "stable", "", true, false},
         "Stable  ·  1.4 GiB  ·  https://releases.example/catalog.json"},
        {&release, {"official-location", "official", "stable", "", true, false}, "Stable  ·  1.4 GiB"},
        {nullptr, {"", "disabled", "stable", "", false, false}, "Release catalog disabled"},
        {nullptr, {"/c.json", "local", "stable", "Cannot read it.", true, false}, "Catalog unavailable"},
        {nullptr, {"/c.json", "local", "preview", "", true, false}, "No preview release in this catalog"},
        {nullptr, {"/c.json", "local", "stable", "", true, true}, "Checking for releases…"},
        {nullptr, {"/c.json", "local", "stable", "", false, false}, "Checking for releases…"},
    };
    // Never cleared between cases, so the test fails if offerDetail() appends to the string or
    // leaves it alone instead of overwriting it.
    std::string detail = "left from the frame before";
    for (const Case& c : cases) {
        offerDetail(c.release, c.catalog, detail);
        EXPECT_EQ(detail, c.detail);
    }
}

}  // namespace
}  // namespace hub::testing
