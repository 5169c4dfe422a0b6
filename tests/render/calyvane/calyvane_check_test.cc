/*
 * Feeds Calyvane result codes to calyvane::check and compares the message and the exception type
 * that come out, including those for a bare number such as 41.
 */
#include "render/calyvane/calyvane_check.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "render/calyvane/calyvane.h"
#include "tests/support/failure.h"

namespace {

using korvel::testing::failureOf;
using korvel::testing::kNoFailure;

TEST(CalyvaneCheck, ResultsBecomeExceptionsNamingTheLayer) {
    struct Case {
        CalyvaneResult result;
        const char* layer;
        std::string message;
    } cases[] = {
        {CALYVANE_OK, "Ryx", kNoFailure},
        {CALYVANE_CAPACITY, "Ryx", "Ryx exceeded Calyvane frame capacity"},
        {CALYVANE_CAPACITY, "Drevo", "Drevo exceeded Calyvane frame capacity"},
        {CALYVANE_UNSUPPORTED, "Ryx", "Calyvane error 2"},
        {CALYVANE_NULL_POINTER, "Drevo", "Calyvane error 4"},
        {CALYVANE_INVALID, "Drevo", "Calyvane error 6"},
        {41, "Ryx", "Calyvane error 41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // Each failing row runs this twice, once for the message and once for the type.
        const auto call = [&] { calyvane::check(c.result, c.layer); };
        EXPECT_EQ(failureOf(call), c.message);
        // std::length_error derives from std::logic_error, so capacity is matched by its own
        // narrower type.
        if (c.result == CALYVANE_CAPACITY) {
            EXPECT_THROW(call(), std::length_error);
        } else if (c.result != CALYVANE_OK) {
            EXPECT_THROW(call(), std::logic_error);
        }
    }
}

}  // namespace
