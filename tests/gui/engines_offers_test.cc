// Engine offers: the candidate engine for a required version, the choice dialog of link openings
// and Cloud downloads, the install dialog with its verbs, and the install job behind them.
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <stdexcept>

#include "tests/gui/engines_fixture.h"
#include "tests/support/failure.h"

namespace hub::testing {
namespace {

using korvel::testing::failureOf;

// A row as the choice dialog shows it.
struct Row {
    std::string label;
    std::string detail;
    Icon icon;
    // False for a row that is listed but has no action, such as "Unavailable".
    bool enabled;
    // True when the row's engine has to be downloaded first; an installed engine carries no such
    // mark.
    bool download;
    bool operator==(const Row&) const = default;
};

// Reduces the dialog's choices to values that can be compared. A std::function has no equality
// with another, so the action becomes just whether it is set.
std::vector<Row> rows(const Dialog& dialog) {
    std::vector<Row> shown;
    for (const Dialog::Choice& choice : dialog.choices) {
        shown.push_back({choice.label, choice.detail, choice.icon, static_cast<bool>(choice.action), choice.download});
    }
    return shown;
}

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Row. The icon is printed as its number.
void PrintTo(const Row& row, std::ostream* out) {
    *out << "{" << row.label << ", " << row.detail << ", " << static_cast<int>(row.icon) << ", " << row.enabled << ", "
         << row.download << "}";
}

// Makes an entry for the list of installs without any folder on disk. That is enough for
// bestInstalledVersion, which gets its candidates as plain values.
Runtime engine(std::string version, bool ready, bool isDefault, bool managed = true) {
    Runtime runtime;
    runtime.version = std::move(version);
    runtime.ready = ready;
    runtime.isDefault = isDefault;
    runtime.managed = managed;
    return runtime;
}

TEST(BestInstalledVersionTest, PrefersTheDefaultThenTheNewestReadyThenTheChannelRelease) {
    const Release release{"1.6.0", "stable", 10, ""};
    struct Case {
        const char* name;
        std::vector<Runtime> installs;
        const Release* release;
        BestVersion expected;
    };
    // The required version is 1.2.0 throughout. A default of 1.3.0 beats a plain 1.5.0 because it
    // is newer than required, while a default of 1.1.0 is not and gives way to 1.3.0. An engine of
    // exactly 1.2.0 is no candidate either: it must be strictly newer.
    const Case cases[] = {
        {"nothing", {}, nullptr, {}},
        {"the newest ready", {engine("1.3.0", true, false), engine("1.5.0", true, false), engine("1.4.0", true, false)},
         nullptr, {"1.5.0", true, true}},
        {"a newer default first", {engine("1.5.0", true, false), engine("1.3.0", true, true)}, nullptr,
         {"1.3.0", true, true}},
        {"an older default is passed by", {engine("1.1.0", true, true), engine("1.3.0", true, false)}, nullptr,
         {"1.3.0", true, true}},
        {"not ready and the same version don't count",
         {engine("1.5.0", false, false), engine("1.2.0", true, true)}, nullptr, {}},
        {"an installed one beats the release", {engine("1.3.0", true, false)}, &release, {"1.3.0", true, true}},
        {"the release when nothing newer is installed", {engine("1.1.0", true, true)}, &release,
         {"1.6.0", false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A release is the last resort: with 1.3.0 installed the 1.6.0 release is passed over, and
        // it is returned with installed false when the one engine there is 1.1.0.
        const BestVersion best = bestInstalledVersion("1.2.0", c.installs, c.release);
        EXPECT_EQ(best.version, c.expected.version);
        EXPECT_EQ(best.installed, c.expected.installed);
        EXPECT_EQ(best.found, c.expected.found);
    }
    // The release has to be newer than required as well: 1.0.0 against 1.2.0 finds nothing.
    const Release older{"1.0.0", "stable", 10, ""};
    EXPECT_FALSE(bestInstalledVersion("1.2.0", {}, &older).found);
    // A version of two parts is an error and not a search without result, even though an engine
    // that could be offered is in the list.
    EXPECT_EQ(failureOf([] { bestInstalledVersion("1.2", {engine("1.3.0", true, false)}, nullptr); }),
              "Invalid Korvel engine version");
}

// Plays an opening that failed for want of its engine. missing builds the error, offerCheckout
// hands it to the View, choose clicks a row, and the engine passed to the continuation lands in
// chosen.
class OfferTest : public EnginesTest {
protected:
    // The error of a Cloud project pinned to the version.
    static MissingVersion missing(const std::string& version, bool withDraft) {
        MissingVersion error(version, true);
        error.projectName = "Orbit";
        // The draft carries the required version and the number 7, which a test can recognise when
        // the upgrade hands the same draft back.
        if (withDraft) error.draft = ExpectedDraft{version, 7};
        return error;
    }

    void offerCheckout(const MissingVersion& error) {
        // The server in force is passed along with the offer, so a change of view->server before
        // the click can be noticed.
        view->offerCheckoutEngine(error, view->server, [this](CheckoutEngine engine) { chosen = std::move(engine); });
    }

    // Runs the dialog's row as a click would.
    void choose(const std::string& label) {
        ASSERT_TRUE(view->dialog.has_value());
        for (const Dialog::Choice& choice : view->dialog->choices) {
            if (choice.label == label) {
                // The choices live inside the dialog, so the action is copied before the reset
                // destroys them. An error thrown by the action passes through to the test, which
                // reads its message.
                const std::function<void()> action = choice.action;
                view->dialog.reset();
                action();
                return;
            }
        }
        FAIL() << "no row " << label;
    }

    // Empty until the continuation runs. Tests that make several offers reset it, so that an
    // engine from an earlier offer does not count for a later one.
    std::optional<CheckoutEngine> chosen;
};

TEST_F(OfferTest, TheChoiceDialogListsInstallOpenOnceAndUpgradeAsTheCatalogAndEnginesAllow) {
    // This goes through a catalog of its own and then back to the one in force, so 1.3.0 is
    // installed whatever the catalogs below list.
    installEngines({"1.3.0"});
    const std::filesystem::path with = writeCatalog("with", {package("1.2.0"), package("1.3.0")});
    const std::filesystem::path without = writeCatalog("without", {package("1.3.0")});
    struct Case {
        const char* name;
        std::filesystem::path catalog;
        // Whether the error carries a draft; without one there is no local copy to upgrade and the
        // third row is missing.
        bool draft;
        std::vector<Row> rows;
        // The index of the first row that can be clicked: 0 normally, 1 when the required version
        // is unavailable.
        std::int32_t focus;
    };
    const Case cases[] = {
        {"listed",
         with,
         false,
         {{"Install and open", "1.2.0", Icon::Download, true, false}, {"Open once", "1.3.0", Icon::Play, true, false}},
         0},
        {"listed, with the draft's engine",
         with,
         true,
         {{"Install and open", "1.2.0", Icon::Download, true, false},
          {"Open once", "1.3.0", Icon::Play, true, false},
          {"Upgrade local copy", "1.3.0", Icon::Refresh, true, false}},
         0},
        {"not listed",
         without,
         false,
         {{"Unavailable", "1.2.0", Icon::Package, false, false}, {"Open once", "1.3.0", Icon::Play, true, false}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectCatalog(c.catalog);
        // The list must have arrived before the offer, or the View would show that it is checking
        // versions instead of opening the dialog.
        view->requestReleases();
        settleReleases();
        offerCheckout(missing("1.2.0", c.draft));
        ASSERT_TRUE(view->dialog.has_value());
        EXPECT_EQ(view->dialog->title, "Open Orbit");
        // An empty confirm label: the answer is given by clicking a row.
        EXPECT_TRUE(view->dialog->confirm.empty());
        EXPECT_EQ(rows(*view->dialog), c.rows);
        EXPECT_EQ(view->dialog->focus, c.focus);
        // An installed row is the only one without an install: no catalog line for it.
        EXPECT_EQ(view->dialog->lines, c.rows.front().enabled ? std::vector<std::string>{c.catalog.string()}
                                                              : std::vector<std::string>{});
    }
    // Without the project's name the dialog asks for an engine.
    MissingVersion unnamed("1.2.0", true);
    // The last catalog of the loop is still in force; only the title is looked at here.
    offerCheckout(unnamed);
    EXPECT_EQ(view->dialog->title, "Choose engine");
}

TEST_F(OfferTest, OpenOnceAndUpgradeHandTheChosenEngineOnWithoutAnInstall) {
    installEngines({"1.3.0"});
    // The required 1.2.0 is not listed, yet both rows tested here work, since 1.3.0 is already
    // installed.
    selectCatalog(writeCatalog("cat", {package("1.3.0")}));
    view->requestReleases();
    settleReleases();
    offerCheckout(missing("1.2.0", true));
    choose("Open once");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->version, "1.3.0");
    // Opening once leaves the draft alone, so no expected draft goes with the engine even though
    // the error had one.
    EXPECT_FALSE(chosen->expected.has_value());
    EXPECT_FALSE(view->workTask.valid());

    offerCheckout(missing("1.2.0", true));
    choose("Upgrade local copy");
    EXPECT_EQ(chosen->version, "1.3.0");
    // The upgrade hands back the draft seen at the time of the offer, version 1.2.0 and number 7,
    // next to the new engine 1.3.0.
    EXPECT_EQ(chosen->expected, (ExpectedDraft{"1.2.0", 7}));

    // The Cloud server changed under the open dialog.
    offerCheckout(missing("1.2.0", false));
    view->server = "https://cloud.example";
    // chosen still holds the engine of the upgrade; emptied, it shows that the refused click did
    // not reach the continuation.
    chosen.reset();
    EXPECT_EQ(failureOf([&] { choose("Open once"); }), "Cloud server changed. Review Settings.");
    EXPECT_FALSE(chosen.has_value());
    // An offer made for a server other than the current one is refused at once, before any dialog
    // opens.
    EXPECT_EQ(failureOf([&] {
                  view->offerCheckoutEngine(missing("1.2.0", false), "http://127.0.0.1:9", [](CheckoutEngine) {});
              }),
              "Cloud server changed. Review Settings.");
}

TEST_F(OfferTest, InstallAndOpenInstallsTheRequiredVersionThenOpensWithTheProjectsOwnEngine) {
    selectCatalog(writeCatalog("cat", {package("1.2.0"), package("1.4.0")}));
    view->requestReleases();
    settleReleases();
    // Nothing installed: the newest stable release is the newer candidate, with its download mark.
    offerCheckout(missing("1.2.0", false));
    EXPECT_EQ(rows(*view->dialog), (std::vector<Row>{{"Install and open", "1.2.0", Icon::Download, true, false},
                                                     {"Open once", "1.4.0", Icon::Play, true, true}}));
    choose("Install and open");
    EXPECT_EQ(view->busyLabel, "Installing Korvel 1.2.0");
    // The continuation does not run on the job's side: finishJob waits for the task, and the
    // update after it takes the result and calls the continuation.
    finishJob();
    ASSERT_TRUE(chosen.has_value());
    // An empty version means that the project opens with the engine it is pinned to, which the job
    // has just installed.
    EXPECT_TRUE(chosen->version.empty());
    EXPECT_FALSE(chosen->expected.has_value());
    // The newer 1.4.0 was on offer in the same dialog but must not have been installed along with
    // it.
    ASSERT_EQ(view->installs.size(), 1u);
    EXPECT_EQ(view->installs[0].version, "1.2.0");
    EXPECT_TRUE(view->installs[0].ready);

    // Open once with a release not installed installs that one first.
    chosen.reset();
    // The catalog has no 1.3.0, and the installed 1.2.0 is older than that, so the 1.4.0 release
    // is the one candidate left and still needs its download.
    offerCheckout(missing("1.3.0", false));
    EXPECT_EQ(rows(*view->dialog), (std::vector<Row>{{"Unavailable", "1.3.0", Icon::Package, false, false},
                                                     {"Open once", "1.4.0", Icon::Play, true, true}}));
    choose("Open once");
    EXPECT_EQ(view->busyLabel, "Installing Korvel 1.4.0");
    finishJob();
    ASSERT_TRUE(chosen.has_value());
    // Unlike after "Install and open", the version is named, because 1.4.0 is not the one the
    // project asks for.
    EXPECT_EQ(chosen->version, "1.4.0");
}

TEST_F(OfferTest, ABrokenManagedCopyTurnsEveryInstallRowIntoARepair) {
    installEngines({"1.2.0"});
    // Removing the editor's program file leaves the installation listed but not ready, which is
    // what separates a repair from a first install.
    breakEngine("1.2.0");
    selectCatalog(writeCatalog("cat", {package("1.2.0"), package("1.4.0")}));
    view->requestReleases();
    settleReleases();
    offerCheckout(missing("1.2.0", false));
    EXPECT_EQ(rows(*view->dialog)[0].label, "Repair and open");
    choose("Repair and open");
    EXPECT_EQ(view->busyLabel, "Repairing Korvel 1.2.0");
    finishJob();
    EXPECT_TRUE(chosen.has_value());
    // The repair mends the same entry, so the first install is ready again.
    EXPECT_TRUE(view->installs.at(0).ready);

    // The newer release's rows, when its own managed copy is the broken one.
    installEngines({"1.4.0"});
    // From here 1.2.0 is whole again and 1.4.0 is the damaged one.
    breakEngine("1.4.0");
    view->requestReleases();
    settleReleases();
    offerCheckout(missing("1.1.0", true));
    // The required 1.1.0 is not in the catalog. Of the newer engines 1.4.0 is not ready and so
    // does not count, and the installed 1.2.0 goes before the 1.4.0 release. Neither row therefore
    // needs a download or a repair.
    EXPECT_EQ(rows(*view->dialog), (std::vector<Row>{{"Unavailable", "1.1.0", Icon::Package, false, false},
                                                     {"Open once", "1.2.0", Icon::Play, true, false},
                                                     {"Upgrade local copy", "1.2.0", Icon::Refresh, true, false}}));
}

TEST_F(OfferTest, WithoutAnEngineOrAWayToInstallOneTheInstallsPageSaysWhatIsRequired) {
    struct Case {
        const char* name;
        bool catalog;
        std::string message;
    };
    const Case cases[] = {
        {"catalog without the version", true, "Korvel 1.2.0 is required. Install or locate the editor."},
        {"updates disabled", false, "Korvel 1.2.0 is required. Locate a build or enable the catalog in Settings."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.catalog) {
            // The listed 1.1.0 is neither the required 1.2.0 nor newer, so no row could be clicked
            // and a dialog would be of no use.
            selectCatalog(writeCatalog("cat", {package("1.1.0")}));
            view->requestReleases();
            settleReleases();
        } else {
            hub->setFeed("");
            view->reload();
        }
        // Starting on page 0 makes the move to page 1 visible in the second case too, where the
        // first has already left the View there.
        view->setPage(0);
        offerCheckout(missing("1.2.0", false));
        EXPECT_FALSE(view->dialog.has_value());
        EXPECT_EQ(view->page, 1);
        EXPECT_EQ(view->status, c.message);
        EXPECT_TRUE(view->statusError);
    }
}

TEST_F(OfferTest, AnOfferBeforeTheListArrivedWaitsForItAndAFailedListStillOffersTheInstalledEngine) {
    selectCatalog(writeCatalog("cat", {package("1.2.0")}));
    // The test depends on the list not having been asked for, so that the offer itself has to
    // start the request.
    ASSERT_FALSE(view->releasesRequested);
    offerCheckout(missing("1.2.0", false));
    EXPECT_EQ(view->busyLabel, "Checking engine versions");
    EXPECT_FALSE(view->dialog.has_value());
    // Taking the list also resumes the offer that was waiting: the busy label goes and the dialog
    // opens without a second call.
    settleReleases();
    EXPECT_TRUE(view->busyLabel.empty());
    ASSERT_TRUE(view->dialog.has_value());
    EXPECT_EQ(rows(*view->dialog).at(0).label, "Install and open");

    // The list fails: an installed newer engine is still offered, the install is not.
    installEngines({"1.3.0"});
    const std::filesystem::path broken = writeCatalog("broken", {package("1.2.0")});
    selectCatalog(broken);
    // The catalog is valid while it is being selected and is cut down to broken JSON just before
    // the request, so it is the loading of the list that fails.
    writeText(broken, "{");
    view->requestReleases();
    settleReleases();
    ASSERT_FALSE(view->releasesError.empty());
    offerCheckout(missing("1.2.0", false));
    // 1.2.0 counts as unavailable because the failed list cannot confirm it, while 1.3.0 comes
    // from the installed engines and needs no list.
    EXPECT_EQ(rows(*view->dialog), (std::vector<Row>{{"Unavailable", "1.2.0", Icon::Package, false, false},
                                                     {"Open once", "1.3.0", Icon::Play, true, false}}));
}

TEST_F(OfferTest, AChangedCatalogUnderTheChoiceDialogRefusesItsInstall) {
    const std::filesystem::path first = writeCatalog("cat", {package("1.2.0")});
    selectCatalog(first);
    view->requestReleases();
    settleReleases();
    offerCheckout(missing("1.2.0", false));
    // Settings changed by another program; the View has not reloaded yet.
    Hub other(hub->programDir(), storage);
    // The other catalog lists 1.2.0 as well, so the refusal can be due to the change of source and
    // not to a missing version.
    other.setFeed(writeCatalog("other", {package("1.2.0")}).string());
    EXPECT_EQ(failureOf([&] { choose("Install and open"); }),
              "Update source or Cloud server changed. Open the project again.");
    // The refusal comes before the job starts, so there is no task to wait for and nothing is
    // downloaded.
    EXPECT_FALSE(view->workTask.valid());
}

TEST_F(OfferTest, TheInstallDialogNamesTheActionWithItsVerbAndTheCatalogNotOfficial) {
    installEngines({"1.2.0"});
    breakEngine("1.2.0");
    const std::filesystem::path catalog = writeCatalog("cat", {package("1.2.0"), package("1.4.0")});
    selectCatalog(catalog);
    struct Case {
        std::string version;
        std::string verb;
        std::string title;
        std::string confirm;
    };
    const Case cases[] = {
        {"1.4.0", "", "Install Korvel Engine 1.4.0?", "Install"},
        {"1.4.0", "open", "Install Korvel Engine 1.4.0?", "Install and open"},
        {"1.4.0", "create", "Install Korvel Engine 1.4.0?", "Install and create"},
        {"1.4.0", "clone", "Install Korvel Engine 1.4.0?", "Install and clone"},
        {"1.2.0", "update", "Repair Korvel Engine 1.2.0?", "Repair and update"},
        {"1.2.0", "", "Repair Korvel Engine 1.2.0?", "Repair"},
    };
    // The state of the engine picks the first word and the verb is added to it: 1.4.0 is not
    // installed and with "open" gives "Install and open", while the damaged 1.2.0 with "update"
    // gives "Repair and update".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        // Without the reset a dialog left by the case before could satisfy the assertion that one
        // is open.
        view->dialog.reset();
        // For a named version the dialog opens straight away; no release list was requested in
        // this test.
        view->offerEngineInstall(c.version, c.verb, nullptr);
        ASSERT_TRUE(view->dialog.has_value());
        EXPECT_EQ(view->dialog->title, c.title);
        EXPECT_EQ(view->dialog->confirm, c.confirm);
        EXPECT_TRUE(view->dialog->label1.empty());
        EXPECT_TRUE(view->dialog->choices.empty());
        EXPECT_EQ(view->dialog->lines, std::vector<std::string>{catalog.string()});
    }
    // The official catalog is not named.
    hub->resetFeed();
    view->reload();
    view->offerEngineInstall("1.4.0", "open", nullptr);
    // The line with the catalog warns of a source other than the official one, so here it has to
    // be missing.
    EXPECT_TRUE(view->dialog->lines.empty());
    // Updates disabled: only the requirement.
    hub->setFeed("");
    view->reload();
    // The dialog of the official catalog is still open and would hide that the next offer opens
    // none.
    view->dialog.reset();
    view->offerEngineInstall("1.4.0", "open", nullptr);
    EXPECT_FALSE(view->dialog.has_value());
    EXPECT_EQ(view->status, "Korvel 1.4.0 is required. Locate a build or enable the catalog in Settings.");
}

TEST_F(OfferTest, ConfirmingInstallsThenRunsTheContinuationOrShowsTheNotice) {
    selectCatalog(writeCatalog("cat", {package("1.2.0"), package("1.4.0")}));
    int opened = 0;
    view->offerEngineInstall("1.2.0", "open", [&opened] { ++opened; });
    // Confirming starts the job and returns; the busy label is set by then, but the counter moves
    // only when the result is taken.
    view->dialog->onConfirm("", "");
    EXPECT_EQ(view->busyLabel, "Installing Korvel 1.2.0");
    finishJob();
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(view->installs.size(), 1u);
    // The first engine installed becomes the default.
    EXPECT_TRUE(view->installs[0].isDefault);

    // A Cloud install whose server changed before its continuation: installed, not opened.
    opened = 0;
    // The offer keeps the server it was made for and compares it again when the job is done, since
    // an install can take long enough for the settings to change.
    view->offerCloudInstall("1.4.0", view->server, "update", [&opened] { ++opened; });
    EXPECT_EQ(view->dialog->confirm, "Install and update");
    view->dialog->onConfirm("", "");
    ::setenv("KORVEL_CLOUD_URL", "http://127.0.0.1:10", 1);
    finishJob();
    EXPECT_EQ(view->status, "Cloud server changed. Review Settings.");
    EXPECT_EQ(opened, 0);
    // The engine stays installed although its continuation was dropped, so the work of the job is
    // not lost.
    EXPECT_EQ(view->installs.size(), 2u);
    breakEngine("1.4.0");
    // Calling install directly with true asks for a repair. Without a continuation the result is
    // told by the status line.
    view->install("1.4.0", true, nullptr);
    EXPECT_EQ(view->busyLabel, "Repairing Korvel 1.4.0");
    finishJob();
    EXPECT_EQ(view->status, "Korvel 1.4.0 repaired.");
    EXPECT_FALSE(view->statusError);
}

TEST_F(OfferTest, AnEmptyVersionOffersTheChannelsNewestReleaseOnceTheListArrives) {
    // The newest stable release stands last and a higher preview version stands before it, so
    // neither the first entry nor the highest number gives the right answer.
    selectCatalog(writeCatalog("cat", {package("1.2.0"), package("1.5.0-preview.1"), package("1.4.0")}));
    view->offerEngineInstall("", "create", nullptr);
    EXPECT_EQ(view->busyLabel, "Checking engine versions");
    // Which release to offer is known only from the list, so the dialog opens here and not in the
    // call above.
    settleReleases();
    ASSERT_TRUE(view->dialog.has_value());
    // 1.5.0-preview.1 is higher but belongs to the other channel, so 1.4.0 is the newest that
    // counts.
    EXPECT_EQ(view->dialog->title, "Install Korvel Engine 1.4.0?");
    EXPECT_EQ(view->dialog->confirm, "Install and create");
    EXPECT_EQ(view->channelRelease()->version, "1.4.0");

    // A catalog with nothing of the channel: the requirement of any engine.
    selectCatalog(writeCatalog("preview", {package("1.5.0-preview.1")}));
    view->requestReleases();
    settleReleases();
    view->dialog.reset();
    view->offerEngineInstall("", "create", nullptr);
    EXPECT_FALSE(view->dialog.has_value());
    EXPECT_EQ(view->status, "Korvel is required. Install or locate the editor.");
}

TEST_F(OfferTest, ACatalogChangedUnderTheInstallDialogRefusesAndRestartsTheChecks) {
    selectCatalog(writeCatalog("cat", {package("1.2.0")}));
    view->offerEngineInstall("1.2.0", "open", nullptr);
    // A copy keeps the callback alive while it runs, whatever confirming does to the dialog in the
    // View.
    const Dialog offer = *view->dialog;
    const std::filesystem::path other = writeCatalog("other", {package("1.2.0")});
    Hub(hub->programDir(), storage).setFeed(other.string());
    EXPECT_EQ(failureOf([&] { offer.onConfirm("", ""); }), "Update source changed. Choose the engine again.");
    EXPECT_FALSE(view->workTask.valid());
    // The refusal also moves the View on: its release state now belongs to the new catalog, so
    // choosing again starts from the right list.
    EXPECT_EQ(view->releasesFeed, other.string());
}

TEST_F(OfferTest, TheInstallJobRefusesACatalogChangedSinceTheOffer) {
    selectCatalog(writeCatalog("cat", {package("1.2.0")}));
    // Another program changes the catalog; the job rereads the settings before installing.
    Hub(hub->programDir(), storage).setFeed(writeCatalog("other", {package("1.2.0")}).string());
    // Going past the dialog leaves out the check made on confirming, so the job itself has to
    // notice that the stored source differs from the View's.
    view->install("1.2.0", false, nullptr);
    // Here the refusal happens inside the job, so it reaches the user as a status message when the
    // result is taken and is not thrown at the caller.
    finishJob();
    EXPECT_EQ(view->status, "Update source changed. Choose the engine again.");
    EXPECT_TRUE(view->installs.empty());
}

TEST_F(OfferTest, APackageFailingItsHashInstallsNothingAndTheSameOfferComesAgain) {
    Json bad = package("1.2.0");
    bad.member("files") = Json::Array{Json{{"path", "bin/tool"}, {"text", "tool body"}}};
    // This spoils bin/tool in the built package, so that its content no longer matches the hash
    // recorded for it.
    bad.member("flip") = Json{{"path", "bin/tool"}, {"offset", 2}};
    selectCatalog(writeCatalog("cat", {bad}));
    int opened = 0;
    view->offerEngineInstall("1.2.0", "open", [&opened] { ++opened; });
    view->dialog->onConfirm("", "");
    finishJob();
    EXPECT_EQ(view->status, "Invalid SHA-256 for bin/tool");
    EXPECT_TRUE(view->statusError);
    // A failed job must not call the continuation, as there is no engine to open the project with.
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(view->installs.empty());
    view->offerEngineInstall("1.2.0", "open", [&opened] { ++opened; });
    ASSERT_TRUE(view->dialog.has_value());
    // The title says "Install" and not "Repair": the failed attempt left no damaged copy behind,
    // so the offer starts afresh.
    EXPECT_EQ(view->dialog->title, "Install Korvel Engine 1.2.0?");
    EXPECT_EQ(view->dialog->confirm, "Install and open");
}

}  // namespace
}  // namespace hub::testing
