// The parsing cases of JSONTestSuite: every y_ file read, every n_ file refused.
#include "core/json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

namespace {

// The build has to define KORVEL_TEST_DATA_DIR as a string literal.
const std::filesystem::path kSuite = std::filesystem::path(KORVEL_TEST_DATA_DIR) / "json-test-suite/test_parsing";

std::string readFile(const std::filesystem::path& path) {
    // Binary mode and a string with its own length keep invalid bytes and embedded zeros as they
    // are in the file.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Only a std::runtime_error counts as a refusal; another exception escapes and fails the test.
bool accepted(const std::string& text) {
    try {
        korvel::Json::parse(text);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace

TEST(JsonConformance, AcceptsEveryValidAndRefusesEveryInvalidText) {
    // Stops before the iterator below, which throws on a missing folder.
    ASSERT_TRUE(std::filesystem::is_directory(kSuite)) << "Missing conformance material in " << kSuite;
    // The reader refuses duplicate keys by design.
    const std::set<std::string> duplicateKeys = {"y_object_duplicated_key.json",
                                                 "y_object_duplicated_key_and_value.json"};
    int valid = 0, invalid = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kSuite)) {
        std::string name = entry.path().filename().string();
        std::string text = readFile(entry.path());
        if (name.starts_with("y_")) {
            // For the two names in the set the expectation turns round: the suite calls them
            // valid, and here they must be refused.
            EXPECT_EQ(accepted(text), !duplicateKeys.count(name)) << name;
            ++valid;
        } else if (name.starts_with("n_")) {
            EXPECT_FALSE(accepted(text)) << name;
            ++invalid;
        } else if (accepted(text)) {
            // Whatever implementation-defined text is read must be written back unchanged in meaning.
            EXPECT_EQ(korvel::Json::parse(korvel::Json::parse(text).dump()), korvel::Json::parse(text)) << name;
        }
    }
    // An empty or partly copied folder would pass the loop without a failure, so the totals have
    // to reach a minimum.
    EXPECT_GT(valid, 90);
    EXPECT_GT(invalid, 180);
}
