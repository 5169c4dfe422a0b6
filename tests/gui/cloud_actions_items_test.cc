// The Cloud rows of the project menu per role, revision and server; the connect menu and
// dialog; the revision menu and the revision field.
#include <algorithm>
#include <future>
#include <optional>

#include "tests/gui/view_fixture.h"
#include "tests/support/failure.h"
#include "tests/support/fake_zenity.h"

namespace hub::testing {
namespace {

using korvel::testing::failureOf;
using Texts = std::vector<std::string>;

// Builds the Cloud menus and dialogs directly from the view, with account records written into its
// profile instead of fetched. cloud() sets what the account knows and project() makes the list
// entry, so a test can let the two disagree on role, revision or server. Menus are compared by
// their labels; then a row's action or a dialog's onConfirm is called as a click would call it.
// Many refusals arrive as exceptions, which failureOf turns into text. This ID is the one that
// project() links to.
constexpr const char* kGame = "0123abcd-4567-89ef-0123-456789abcdef";

class CloudActions : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the lines below could use a view that was never made.
        if (HasFatalFailure()) return;
        view->profile.email = "ada@example.com";
        // The profile is given the view's own server, so the records count as belonging to the
        // server in force.
        view->profile.server = view->server;
    }
    void cloud(const std::string& id, const std::string& name, const std::string& role, std::int64_t revision,
               std::int64_t published = 0) {
        CloudProject record;
        record.name = name;
        record.role = role;
        record.revision = revision;
        record.published = published;
        // Assigning by ID replaces an earlier record, so a project can be set up again with other
        // values.
        view->profile.projects[id] = record;
    }
    // A project of the list: on disk or Cloud-only, linked to kGame on the server given.
    Project project(bool exists, const std::string& role, std::int64_t revision, std::string endpoint = "") {
        Project made;
        made.name = "My Game";
        made.exists = exists;
        // A Cloud-only entry keeps an empty file path, as there is no manifest on disk.
        if (exists) made.file = root / "My Game" / "Game.korvelproj";
        made.cloudId = kGame;
        made.role = role;
        made.revision = revision;
        // Leaving the endpoint out means the view's server; another address makes the entry a copy
        // from a foreign server.
        made.endpoint = endpoint.empty() ? view->server : endpoint;
        return made;
    }
    // The rows, a submenu's rows as "Cloud/label".
    Texts rows(const Project& shown) {
        std::vector<Item> items;
        view->cloudItems(items, {}, shown);
        return labels(items);
    }
    static Texts labels(const std::vector<Item>& items) {
        Texts found;
        for (const Item& item : items) {
            // A row with children is not listed itself, only its children under its name. This
            // tells "Disconnect from Cloud…" in the main menu from "Cloud/Disconnect from Cloud…"
            // in the submenu.
            if (item.children.empty()) found.push_back(item.label);
            for (const Item& child : item.children) found.push_back(item.label + "/" + child.label);
        }
        return found;
    }
};

TEST_F(CloudActions, TheRowsFollowTheLinkTheRoleAndTheRevision) {
    Project unlinked;
    unlinked.name = "Local";
    unlinked.exists = true;
    unlinked.file = root / "Local" / "Game.korvelproj";
    EXPECT_EQ(rows(unlinked), (Texts{"Connect to Cloud…"}));
    // Connecting needs local files, so an unlinked entry that is not on disk gets no Cloud rows.
    unlinked.exists = false;
    EXPECT_EQ(rows(unlinked), Texts{});

    const Texts copyRows = {"Cloud/Copy project link", "Cloud/Copy project ID"};
    // For a copy on disk the entry's role field holds the kind of copy, Draft or Published, and
    // the account role comes from the record. A Cloud-only entry carries the account role itself.
    const struct {
        const char* what;
        const char* role;
        // A draft at 3 under latest 5 can be saved, updated or opened at an earlier revision. With
        // latest 0 there is nothing to get, and at latest 1 there is no earlier revision. A draft
        // at 5 over latest 3 does not fit the record, so only copying and disconnecting remain.
        std::int64_t latest, published;
        Project shown;
        Texts expected;
    } cases[] = {
        {"owner's draft behind the latest", "owner", 5, 0, project(true, "Draft", 3),
         {"Cloud/Save to Cloud", "Cloud/Get latest from Cloud", "Cloud/Open earlier revision…", "Cloud/Share…",
          "Cloud/Copy project link", "Cloud/Copy project ID", "Cloud/Disconnect from Cloud…"}},
        {"editor's draft of an empty project", "editor", 0, 0, project(true, "Draft", 0),
         {"Cloud/Save to Cloud", "Cloud/Copy project link", "Cloud/Copy project ID", "Cloud/Disconnect from Cloud…"}},
        {"viewer's published copy", "viewer", 7, 7, project(true, "Published", 7),
         {"Cloud/Copy project link", "Cloud/Copy project ID", "Cloud/Disconnect from Cloud…"}},
        {"owner's Cloud-only empty project", "owner", 0, 0, project(false, "owner", 0),
         {"Connect local project…", "Cloud/Share…", "Cloud/Copy project link", "Cloud/Copy project ID"}},
        {"viewer's Cloud-only empty project", "viewer", 0, 0, project(false, "viewer", 0), copyRows},
        {"editor's Cloud-only project", "editor", 4, 0, project(false, "editor", 4),
         {"Open from Cloud", "Cloud/Open earlier revision…", "Cloud/Copy project link", "Cloud/Copy project ID"}},
        {"editor's Cloud-only project at revision 1", "editor", 1, 0, project(false, "editor", 1),
         {"Open from Cloud", "Cloud/Copy project link", "Cloud/Copy project ID"}},
        {"a copy of another server", "owner", 5, 0, project(true, "Draft", 3, "https://other.example"),
         {"Disconnect from Cloud…"}},
        {"a draft newer than the Cloud record", "owner", 3, 0, project(true, "Draft", 5),
         {"Cloud/Copy project link", "Cloud/Copy project ID", "Cloud/Disconnect from Cloud…"}},
        {"an owner's published copy", "owner", 5, 5, project(true, "Published", 5),
         {"Cloud/Copy project link", "Cloud/Copy project ID", "Cloud/Disconnect from Cloud…"}},
    };
    for (const auto& c : cases) {
        view->profile.projects.clear();
        cloud(kGame, "My Game", c.role, c.latest, c.published);
        EXPECT_EQ(rows(c.shown), c.expected) << c.what;
    }
}

TEST_F(CloudActions, TheDisconnectDialogNamesTheProjectAndItsServer) {
    cloud(kGame, "My Game", "owner", 5);
    std::vector<Item> items;
    view->cloudItems(items, {}, project(true, "Draft", 3));
    // The first row is the Cloud submenu and its last child is the disconnect row. The action only
    // opens the dialog; nothing is disconnected yet.
    items.at(0).children.back().action();
    ASSERT_TRUE(view->dialog);
    EXPECT_EQ(view->dialog->title, "Disconnect from Cloud?");
    EXPECT_EQ(view->dialog->confirm, "Disconnect");
    EXPECT_EQ(view->dialog->lines,
              (Texts{"My Game  ·  " + view->server, "Your local files and the Cloud project will be kept."}));
    // An empty label means that the dialog has no text field.
    EXPECT_TRUE(view->dialog->label1.empty());
}

TEST_F(CloudActions, TheConnectMenuListsEditableUnlinkedProjectsByLabel) {
    // By ID Zed comes before Alpha, by label after it, so the expected order shows that the menu
    // sorts by label. The first eight characters differ, and these are what the labels show.
    const std::string zed = "aaaaaaaa-0000-4000-8000-000000000001", alpha = "bbbbbbbb-0000-4000-8000-000000000002",
                      viewed = "cccccccc-0000-4000-8000-000000000003", linked = "dddddddd-0000-4000-8000-000000000004";
    cloud(zed, "Zed", "owner", 3);
    cloud(alpha, "Alpha", "editor", 0);
    cloud(viewed, "Viewed", "viewer", 2);
    cloud(linked, "Linked", "owner", 2);
    // An entry in the list that is already linked to this ID takes the record out of the menu,
    // although its role would allow connecting.
    Project copy = project(true, "Draft", 2);
    copy.cloudId = linked;
    view->projects.push_back(copy);
    Project local;
    local.name = "Space";
    local.exists = true;
    local.file = root / "Space" / "Game.korvelproj";
    view->connectMenu({}, local);
    // A copy, so that the actions can still be called after the menu is cleared.
    std::vector<Item> shown = view->menu;
    EXPECT_EQ(labels(shown), (Texts{"New Cloud project…", "Alpha  ·  Empty  ·  bbbbbbbb", "Zed  ·  r3  ·  aaaaaaaa"}));

    view->menu.clear();
    shown.at(2).action();
    ASSERT_TRUE(view->dialog);
    EXPECT_EQ(view->dialog->title, "Connect to Cloud");
    EXPECT_EQ(view->dialog->confirm, "Connect");
    EXPECT_TRUE(view->dialog->label1.empty());
    EXPECT_EQ(view->dialog->lines,
              (Texts{"Space  →  Zed  ·  aaaaaaaa  ·  " + view->server, (root / "Space").string(),
                     "Link matching files or reconnect a previously linked copy.",
                     "Conflicts leave local and Cloud files unchanged."}));
    // Alpha has revision 0, so there is nothing to compare with and the button announces an
    // upload; Zed at revision 3 was offered a plain connect.
    shown.at(1).action();
    EXPECT_EQ(view->dialog->confirm, "Connect and upload");

    // The dialog step repeats the menu's conditions for itself: a viewer's project, one already
    // linked and an unknown ID are refused alike.
    EXPECT_EQ(failureOf([&] { view->confirmConnect(local, viewed); }), "Choose a Cloud project you can edit.");
    EXPECT_EQ(failureOf([&] { view->confirmConnect(local, linked); }), "Choose a Cloud project you can edit.");
    EXPECT_EQ(failureOf([&] { view->confirmConnect(local, "eeeeeeee-0000-4000-8000-000000000005"); }),
              "Choose a Cloud project you can edit.");
    EXPECT_EQ(failureOf([&] { view->confirmConnect(copy, ""); }),
              "Disconnect this project from Cloud before linking another project.");
}

TEST_F(CloudActions, WithNothingToChooseTheConnectDialogAsksForANewName) {
    // The only record belongs to a viewer and cannot be connected to, so the menu would hold just
    // the new project row. It is skipped and the dialog opens at once.
    cloud(kGame, "Viewed", "viewer", 2);
    Project local;
    local.name = "Space";
    local.exists = true;
    local.file = root / "Space" / "Game.korvelproj";
    view->connectMenu({}, local);
    EXPECT_TRUE(view->menu.empty());
    ASSERT_TRUE(view->dialog);
    EXPECT_EQ(view->dialog->confirm, "Connect and upload");
    EXPECT_EQ(view->dialog->label1, "New Cloud project name");
    EXPECT_EQ(view->dialog->value1, "Space");
    // The local name is proposed and selected, so typing replaces it.
    EXPECT_TRUE(view->dialog->selectAll);
    EXPECT_EQ(view->dialog->lines.at(0), "Space  →  " + view->server);
    EXPECT_EQ(view->dialog->lines.at(2), "First upload includes assets, source, tools and docs.");
    EXPECT_EQ(failureOf([&] { view->dialog->onConfirm("", ""); }), "Enter a project name");
}

TEST_F(CloudActions, ConnectingWaitsForTheAccountOrForAServer) {
    Project local;
    local.name = "Space";
    local.exists = true;
    // The promise is never fulfilled, so the account refresh stays pending. connectMenu then
    // stores its work in afterRefresh and shows nothing.
    std::promise<Profile> refresh;
    view->accountTask = refresh.get_future();
    view->connectMenu({}, local);
    EXPECT_TRUE(view->menu.empty());
    EXPECT_FALSE(view->dialog);
    EXPECT_TRUE(view->afterRefresh);
    // Drops the pending refresh so that the second half reaches the server check. A future taken
    // from a promise does not block when it is destroyed.
    view->accountTask = {};
    view->afterRefresh = nullptr;

    view->server.clear();
    view->connectMenu({}, local);
    EXPECT_EQ(view->page, 2);
    EXPECT_EQ(view->status, "Choose a Cloud server first.");
    EXPECT_TRUE(view->statusError);
    EXPECT_FALSE(view->dialog);
}

TEST_F(CloudActions, TheRevisionMenuListsUpToSixEarlierRevisions) {
    // The rows count down from the latest revision, not from the copy's 3. Latest 8 has seven
    // earlier ones: six are listed and a field reaches the rest. Latest 7 has exactly six, so no
    // field is needed.
    const struct {
        std::int64_t latest;
        Texts expected;
    } cases[] = {
        {8, {"Revision 7…", "Revision 6…", "Revision 5…", "Revision 4…", "Revision 3…", "Revision 2…", "Enter revision…"}},
        {7, {"Revision 6…", "Revision 5…", "Revision 4…", "Revision 3…", "Revision 2…", "Revision 1…"}},
        {2, {"Revision 1…"}},
    };
    for (const auto& c : cases) {
        view->chooseRevision({}, project(true, "Draft", 3), c.latest);
        EXPECT_EQ(labels(view->menu), c.expected) << c.latest;
    }
}

TEST_F(CloudActions, TheRevisionFieldTakesOnlyAnEarlierDecimalRevision) {
    korvel::testing::FakeZenity zenity(root / "zenity");
    zenity.answer(1);  // the folder picker is cancelled
    cloud(kGame, "My Game", "owner", 8);
    // Latest 8 is needed here: with six or fewer earlier revisions the last row would be a
    // revision and not the field.
    view->chooseRevision({}, project(true, "Draft", 8), 8);
    ASSERT_FALSE(view->menu.empty());
    view->menu.back().action();
    ASSERT_TRUE(view->dialog);
    // Works on a copy, so the repeated confirms do not depend on what the view does with its own
    // dialog.
    const Dialog dialog = *view->dialog;
    EXPECT_EQ(dialog.title, "Open earlier revision");
    EXPECT_EQ(dialog.confirm, "Choose folder…");
    EXPECT_EQ(dialog.label1, "Revision (1–7)");
    EXPECT_EQ(dialog.value1, "7");
    EXPECT_EQ(dialog.lines, Texts{"My Game"});
    // 0 and 8 lie just outside the range. A lenient parser such as strtoll would take the leading
    // space or plus sign and stop quietly at the letter, and the long number does not fit into 64
    // bits.
    for (const char* text : {" 7", "+7", "7a", "0", "8", "-1", "", "-", "99999999999999999999", "7 "}) {
        EXPECT_EQ(failureOf([&] { dialog.onConfirm(text, ""); }), "Enter a revision from 1 to 7") << text;
    }
    EXPECT_TRUE(zenity.runs().empty());
    // Leading zeros are accepted and dropped: 007 becomes revision 7 in the title and "My Game r7"
    // as the proposed folder.
    dialog.onConfirm("007", "");
    const std::vector<korvel::testing::FakeCall> calls = zenity.calls();
    ASSERT_EQ(calls.size(), 1u);
    const Texts& arguments = calls[0].arguments;
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "--title=Open revision 7 — name the new folder"),
              arguments.end());
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "--filename=" + (root / "My Game r7").string()),
              arguments.end());
}

TEST_F(CloudActions, OnlyAnAuthorsEarlierRevisionOpens) {
    // In order: a viewer, the latest revision itself, zero, a copy at 6 that is newer than the
    // account's 4, and a copy of another server.
    const struct {
        const char* role;
        std::int64_t latest;
        Project shown;
        std::int64_t revision;
    } refused[] = {
        {"viewer", 8, project(true, "Published", 8), 3}, {"owner", 8, project(true, "Draft", 8), 8},
        {"owner", 8, project(true, "Draft", 8), 0},      {"owner", 4, project(true, "Draft", 6), 2},
        {"owner", 8, project(true, "Draft", 3, "https://other.example"), 2},
    };
    for (const auto& c : refused) {
        view->profile.projects.clear();
        // The latest revision is also recorded as published, so the viewer is refused although
        // there is something published to see.
        cloud(kGame, "My Game", c.role, c.latest, c.latest);
        EXPECT_EQ(failureOf([&] { view->openEarlierRevision(c.shown, c.revision); }), "Choose an earlier draft revision.")
            << c.role << " " << c.revision;
    }
}

TEST_F(CloudActions, ANewCloudProjectNeedsAName) {
    view->createCloud();
    ASSERT_TRUE(view->dialog);
    EXPECT_EQ(view->dialog->title, "New cloud project");
    EXPECT_EQ(view->dialog->confirm, "Create");
    EXPECT_EQ(view->dialog->label1, "Project name");
    EXPECT_EQ(view->dialog->value1, "");
    // The name is checked on confirming, before any job starts, so an empty one leaves workTask
    // unset.
    EXPECT_EQ(failureOf([&] { view->dialog->onConfirm("", ""); }), "Enter a project name");
    EXPECT_FALSE(view->workTask.valid());
}

}  // namespace
}  // namespace hub::testing
