/*
 * Stores, reads and removes secrets through the platform keyring functions and checks what later
 * reads return. An item is a schema, an attribute name and a value; the tests change the value or
 * the schema while the rest stays equal, which shows that both take part in the match. SetUp asks
 * for a private keyring before a test body touches any item.
 */
#include "platform/keyring.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/test_keyring.h"

namespace {

using korvel::platform::KeyringItem;

class KeyringTest : public ::testing::Test {
protected:
    void SetUp() override { korvel::testing::requirePrivateKeyring(); }

    static KeyringItem item(const std::string& value) {
        // The process id keeps apart the items of runs that share a keyring: "first" in process
        // 4242 becomes "first-4242".
        return {"dev.korvel.Test", "name", value + "-" + std::to_string(::getpid())};
    }

    static std::optional<std::string> read(const KeyringItem& entry) {
        std::error_code error;
        std::optional<std::string> secret = korvel::platform::readSecret(entry, error);
        // An absent item is nullopt without an error, so this check also holds where nothing is
        // expected.
        EXPECT_FALSE(error) << error.message();
        return secret;
    }
};

TEST_F(KeyringTest, StoredSecretsAreFoundByTheirAttributeAndReplaced) {
    const KeyringItem first = item("first");
    const KeyringItem second = item("second");
    ASSERT_FALSE(korvel::platform::storeSecret(first, "first", "one"));
    ASSERT_FALSE(korvel::platform::storeSecret(second, "second", "two"));
    EXPECT_EQ(read(first), "one");
    EXPECT_EQ(read(second), "two");

    ASSERT_FALSE(korvel::platform::storeSecret(first, "first", "three"));
    EXPECT_EQ(read(first), "three");
    EXPECT_EQ(read(second), "two");
}

TEST_F(KeyringTest, RemovedAndAbsentItemsReadAsNone) {
    const KeyringItem entry = item("removed");
    EXPECT_EQ(read(entry), std::nullopt);
    // Removing what was never stored gives the same result as a real removal.
    EXPECT_FALSE(korvel::platform::removeSecret(entry));

    ASSERT_FALSE(korvel::platform::storeSecret(entry, "removed", "secret"));
    EXPECT_FALSE(korvel::platform::removeSecret(entry));
    EXPECT_EQ(read(entry), std::nullopt);
}

TEST_F(KeyringTest, ItemsOfAnotherSchemaAreNotSeen) {
    const KeyringItem entry = item("schema");
    ASSERT_FALSE(korvel::platform::storeSecret(entry, "schema", "secret"));
    KeyringItem other = entry;
    other.schema = "dev.korvel.Other";
    EXPECT_EQ(read(other), std::nullopt);
}

}  // namespace
