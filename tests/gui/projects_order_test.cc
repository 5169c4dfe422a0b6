// The order and filters of the Projects page's list: favourites first, then by name or newest
// change, stable for ties; the search in names, paths and linked Cloud names; the location and
// favourites filters; and keys that follow the entries when the list changes.
#include <string>
#include <vector>

#include "tests/gui/projects_fixture.h"

namespace hub::testing {
namespace {

using Names = std::vector<std::string>;

TEST_F(ProjectsTest, TheListPutsFavouritesFirstThenSortsByNameOrNewestChange) {
    const std::vector<Project> list{local("beta", 100), local("Alpha", 300), local("gamma", 0),
                                    local("delta", 300), local("Echo", 0, true), local("zulu", 50, true),
                                    local("Charlie", 0)};
    const struct {
        bool byName;
        Names expected;
    } cases[] = {
        // Newest first, equal times keep the list order, undated ones by name after the dated.
        {false, {"zulu", "Echo", "Alpha", "delta", "beta", "Charlie", "gamma"}},
        // Names compare lowered.
        {true, {"Echo", "zulu", "Alpha", "beta", "Charlie", "delta", "gamma"}},
    };
    for (const auto& c : cases) {
        view->projects = list;
        view->sortByName = c.byName;
        EXPECT_EQ(order(), c.expected) << c.byName;
    }
}

TEST_F(ProjectsTest, AnOrderOfManyEntriesIsStableAndComplete) {
    // More than one run of the insertion sort, with many equal times.
    std::vector<Project> list;
    for (int i = 0; i < 100; ++i) list.push_back(local("p" + std::to_string(i), (i * 7) % 5, i % 9 == 0));
    view->projects = list;
    Names expected;
    for (const bool favourite : {true, false}) {
        for (int time = 4; time >= 1; --time) {
            for (int i = 0; i < 100; ++i) {
                if ((i % 9 == 0) == favourite && (i * 7) % 5 == time) expected.push_back("p" + std::to_string(i));
            }
        }
        Names undated;
        for (int i = 0; i < 100; ++i) {
            if ((i % 9 == 0) == favourite && (i * 7) % 5 == 0) undated.push_back("p" + std::to_string(i));
        }
        std::sort(undated.begin(), undated.end());
        expected.insert(expected.end(), undated.begin(), undated.end());
    }
    EXPECT_EQ(order(), expected);
}

TEST_F(ProjectsTest, TheSearchFindsNamesPathsAndLinkedCloudNamesWhateverTheirCase) {
    ownCloudProject("cloud-1", "Nebula Run", 3);
    view->projects = {local("Orbit Ä"), local("Comet", 0, false, "Space Games"), linkedCopy("Local name", "cloud-1", "copy")};
    const struct {
        const char* search;
        Names expected;
    } cases[] = {
        {"", {"Comet", "Local name", "Orbit Ä"}},
        {"orbit", {"Orbit Ä"}},
        {"ä", {"Orbit Ä"}},
        {"SPACE games", {"Comet"}},
        {"game.korvelproj", {"Comet", "Local name", "Orbit Ä"}},
        {"nebula", {"Local name"}},
        {"pluto", {}},
    };
    for (const auto& c : cases) {
        view->search = c.search;
        EXPECT_EQ(order(), c.expected) << c.search;
    }
}

TEST_F(ProjectsTest, LocationAndFavouriteFiltersKeepTheirEntries) {
    Project linked = linkedCopy("Linked", "cloud-1");
    linked.favorite = true;
    ownCloudProject("cloud-1", "Linked", 1);
    view->projects = {local("Plain"), linked, linkedCopy("Lost link", "cloud-gone"), cloudOnly("Remote", "viewer", 2)};
    const struct {
        std::int32_t location;
        bool favourites;
        Names expected;
    } cases[] = {
        // A link the account cannot see shows under Local only.
        {0, false, {"Linked", "Plain", "Remote"}},
        {1, false, {"Linked", "Lost link", "Plain"}},
        {2, false, {"Linked", "Remote"}},
        {0, true, {"Linked"}},
    };
    for (const auto& c : cases) {
        view->location = c.location;
        view->favoritesOnly = c.favourites;
        EXPECT_EQ(order(), c.expected) << c.location << c.favourites;
    }
}

TEST_F(ProjectsTest, KeysFollowEntriesThatChangedSinceTheyWereMade) {
    view->sortByName = true;
    view->projects = {local("Alpha"), local("Beta")};
    EXPECT_EQ(order(), (Names{"Alpha", "Beta"}));
    // The same places in the list now hold other projects.
    view->projects[0] = local("Zeta", 0, false, "elsewhere");
    EXPECT_EQ(order(), (Names{"Beta", "Zeta"}));
    view->search = "elsewhere";
    EXPECT_EQ(order(), (Names{"Zeta"}));
    view->search = "zet";
    EXPECT_EQ(order(), (Names{"Zeta"}));
    view->projects.push_back(local("Zet 2"));
    EXPECT_EQ(order(), (Names{"Zet 2", "Zeta"}));
    view->projects.resize(1);
    EXPECT_EQ(order(), (Names{"Zeta"}));
}

TEST_F(ProjectsTest, ACloudNameThatChangesIsSearchedAsItIsNow) {
    ownCloudProject("cloud-1", "First", 1);
    view->projects = {linkedCopy("Local name", "cloud-1")};
    view->search = "first";
    EXPECT_EQ(order(), (Names{"Local name"}));
    view->profile.projects["cloud-1"].name = "Second";
    EXPECT_EQ(order(), (Names{}));
    view->search = "second";
    EXPECT_EQ(order(), (Names{"Local name"}));
}

}  // namespace
}  // namespace hub::testing
