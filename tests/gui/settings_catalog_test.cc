// The release catalog menu and dialog of the Settings page: which rows apply, the file picker
// over a fake zenity, and the HTTPS rule checked before the settings are touched.
#include <optional>

#include "tests/gui/settings_page.h"
#include "tests/support/failure.h"
#include "tests/support/fake_zenity.h"

namespace hub::testing {
namespace {

using korvel::testing::failureOf;
using Texts = std::vector<std::string>;

// Finds the rows of the catalog menu by label and runs their actions without pointer input, so the
// tests depend on wording and not on positions.
class CatalogMenu : public SettingsPage {
protected:
    Texts labels() {
        Texts found;
        for (const Item& item : view->menu) found.push_back(item.label);
        return found;
    }
    // The reference points into view->menu and holds until the menu is rebuilt or cleared. A
    // missing label throws, so the test fails with the row's name.
    const Item& row(const std::string& label) {
        for (const Item& item : view->menu) {
            if (item.label == label) return item;
        }
        throw std::logic_error("The menu has no row " + label + ".");
    }
    void openCatalogDialog() {
        catalogMenu(*view, {});
        row("Catalog URL…").action();
        ASSERT_TRUE(view->dialog);
    }
    std::string settingsText() const { return readText(storage / "hub.json"); }
};

// The menu leaves out what is already in force: no way back to the official catalog while it is
// used, and no "Disable updates" once they are disabled. A URL and a local file get all four rows.
TEST_F(CatalogMenu, RowsFollowTheCatalogInForce) {
    const std::filesystem::path local = root / "catalog.json";
    writeText(local, "{}");
    const struct {
        std::optional<std::string> feed;  // none: the official catalog
        Texts rows;
    } cases[] = {
        {std::nullopt, {"Catalog file…", "Catalog URL…", "Disable updates"}},
        {"", {"Use official catalog", "Catalog file…", "Catalog URL…"}},
        {"https://example.com/c.json", {"Use official catalog", "Catalog file…", "Catalog URL…", "Disable updates"}},
        {local.string(), {"Use official catalog", "Catalog file…", "Catalog URL…", "Disable updates"}},
    };
    for (const auto& c : cases) {
        // An empty string is a feed too, the one that disables updates, so it must not be taken
        // for "none".
        if (c.feed) {
            hub->setFeed(*c.feed);
        } else {
            hub->resetFeed();
        }
        catalogMenu(*view, {});
        EXPECT_EQ(labels(), c.rows) << c.feed.value_or("official");
    }
    // The loop ends on the local file, so the menu opened by the page's own control starts with
    // the way back to the official catalog.
    pressControl(kCatalogRow);
    ASSERT_FALSE(labels().empty());
    EXPECT_EQ(labels().front(), "Use official catalog");
    row("Use official catalog").action();
    EXPECT_EQ(hub->feedKind(), "official");
    // Rows are picked when the menu is built, so it is built again after the feed has changed.
    catalogMenu(*view, {});
    row("Disable updates").action();
    EXPECT_EQ(hub->feedKind(), "disabled");
}

TEST_F(CatalogMenu, TheDialogRefusesAnythingButHttpsBeforeTheSettingsAreTouched) {
    hub->setFeed("https://example.com/old.json");
    openCatalogDialog();
    EXPECT_EQ(view->dialog->title, "Release catalog");
    EXPECT_EQ(view->dialog->confirm, "Save");
    EXPECT_EQ(view->dialog->label1, "Trusted HTTPS catalog");
    EXPECT_EQ(view->dialog->value1, "https://example.com/old.json");
    const std::string before = settingsText();
    // Comparing the text alone would miss a rewrite with equal content; the write time shows that
    // too.
    const std::int64_t written = lastWriteTime(storage / "hub.json");
    // A local path would pass the catalog's own checks: the dialog is for addresses only.
    writeText(root / "c.json", "{}");
    for (const std::string& text : std::vector<std::string>{"http://example.com/c.json", "HTTPS://example.com/c.json", "example.com/c.json",
                                   (root / "c.json").string(), ""}) {
        EXPECT_EQ(failureOf([&] { view->dialog->onConfirm(text, ""); }), "Use an HTTPS catalog URL") << text;
    }
    EXPECT_EQ(settingsText(), before);
    EXPECT_EQ(lastWriteTime(storage / "hub.json"), written);
    view->dialog->onConfirm("https://example.com/new.json", "");
    EXPECT_EQ(hub->feed(), "https://example.com/new.json");
}

// The dialog accepts HTTPS addresses alone, so it starts blank and not with a path that it would
// refuse.
TEST_F(CatalogMenu, TheDialogStartsEmptyForALocalCatalog) {
    writeText(root / "c.json", "{}");
    hub->setFeed((root / "c.json").string());
    openCatalogDialog();
    EXPECT_EQ(view->dialog->value1, "");
}

TEST_F(CatalogMenu, ACatalogFileIsChosenWithTheJsonFilter) {
    korvel::testing::FakeZenity zenity(root / "zenity");
    const std::filesystem::path file = root / "catalogs" / "mine.json";
    writeText(file, "{}");
    // Three picker runs in order: a cancel, which keeps the official catalog; a chosen path, whose
    // line end must be stripped; and exit status 5, which is an error and leaves the chosen file
    // in force.
    zenity.answers({{1, ""}, {0, file.string() + "\n"}, {5, ""}});
    catalogMenu(*view, {});
    row("Catalog file…").action();
    EXPECT_EQ(hub->feedKind(), "official");
    row("Catalog file…").action();
    EXPECT_EQ(hub->feed(), file.string());
    EXPECT_EQ(failureOf([&] { row("Catalog file…").action(); }), "Cannot show the file picker");
    EXPECT_EQ(hub->feed(), file.string());
    // Calls count from zero, so this is the second run, the one that chose the file.
    const std::vector<std::string> arguments = zenity.calls().at(1).arguments;
    EXPECT_TRUE(has(arguments, "--title=Choose a trusted catalog"));
    EXPECT_TRUE(has(arguments, "--file-filter=Release catalog | *.json"));
}

}  // namespace
}  // namespace hub::testing
