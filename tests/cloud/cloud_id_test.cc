/*
 * Pins the exact text form of a cloud project id, and checks that building a request path throws
 * for ids without that form.
 */
#include "cloud/cloud_id.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(CloudId, LowerCaseUuidTextOnly) {
    EXPECT_TRUE(korvel::cloud::isUuid("0123abcd-4567-89ef-0123-456789abcdef"));
    // Several entries keep the right length of 36, with a dash replaced, a "g", braces or an extra
    // dash, so a length check alone would not do.
    const std::string refused[] = {
        "0123ABCD-4567-89ef-0123-456789abcdef",  "0123abcd-4567-89ef-0123-456789abcde",
        "0123abcd-4567-89ef-0123-456789abcdef0", "0123abcd44567-89ef-0123-456789abcdef",
        "0123abcd-4567-89ef-0123-456789abcdeg",  "{123abcd-4567-89ef-0123-456789abcde}",
        "0123abcd-4567-89ef-0123-456789abcd-f",  "",
    };
    for (const std::string& text : refused) EXPECT_FALSE(korvel::cloud::isUuid(text)) << text;
}

TEST(CloudId, ProjectPathsAreBuiltOnlyFromCloudIds) {
    EXPECT_EQ(korvel::cloud::projectPath("0123abcd-4567-89ef-0123-456789abcdef", "members"),
              "/api/v1/projects/0123abcd-4567-89ef-0123-456789abcdef/members");
    for (const char* id :
         {"0123ABCD-4567-89ef-0123-456789abcdef", "..", "", "0123abcd-4567-89ef-0123-456789abcdef/x"}) {
        // EXPECT_THROW looks just at the type, so the inner handler compares the message and
        // rethrows for the outer check.
        EXPECT_THROW(
            {
                try {
                    korvel::cloud::projectPath(id, "members");
                } catch (const std::invalid_argument& error) {
                    EXPECT_STREQ(error.what(), "Expected a cloud project UUID");
                    throw;
                }
            },
            std::invalid_argument)
            << id;
    }
}
