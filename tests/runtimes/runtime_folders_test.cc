/*
 * Checks a folder collection in which inserting a path also adds all its ancestors. Its contents
 * must come out in the order of a std::set of paths, and forEachInnerFirst must give exactly the
 * reverse, so that a folder comes after everything inside it. One test uses chosen names with a
 * written-out order, the other compares random trees with a plain set that serves as the model.
 */
#include "runtimes/runtime_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/runtimes/folder_list.h"

namespace hub {
namespace {

namespace fs = std::filesystem;
using korvel::testing::folderList;

// Every folder of the given ones with all their ancestors, as a set of paths orders them.
std::set<fs::path> withAncestors(const std::vector<fs::path>& folders) {
    std::set<fs::path> all;
    for (const fs::path& folder : folders) {
        // Walks a/b/c, a/b, a and stops at the empty parent. This works for relative paths only,
        // since the parent of "/" is "/" again.
        for (fs::path at = folder; !at.empty(); at = at.parent_path()) {
            all.insert(at);
        }
    }
    return all;
}

std::vector<fs::path> innerFirst(const RuntimeFolders& folders) {
    std::vector<fs::path> list;
    // Copies each name into a path of its own, so the list does not depend on the view after the
    // callback returns.
    folders.forEachInnerFirst([&list](std::string_view folder) { list.emplace_back(folder); });
    return list;
}

TEST(RuntimeFolders, PathOrderElementByElement) {
    RuntimeFolders folders;
    // One folder comes twice and "a" comes after its own subfolders; neither may change the
    // result. Nothing inserts "a.b" directly, it exists only as the parent of a.b/x.
    for (const char* folder : {"a/b/c", "a-b", "b", "a/b", "a/c", "a.b/x", "ab", "a/b/c", "a"}) {
        folders.insert(folder);
    }
    folders.insert("b/c");
    folders.insert("b/c/d");
    // As plain text a-b would come before a/b, because '-' sorts before '/'. Compared element by
    // element, "a" is shorter than "a-b", so everything below a comes first.
    const std::vector<fs::path> order{"a", "a/b", "a/b/c", "a/c", "a-b", "a.b", "a.b/x", "ab", "b", "b/c", "b/c/d"};
    EXPECT_EQ(folderList(folders), order);
    EXPECT_EQ(innerFirst(folders), std::vector<fs::path>(order.rbegin(), order.rend()));
    for (const char* present : {"a", "a/b", "a/b/c", "a.b", "b", "b/c", "b/c/d"}) {
        EXPECT_TRUE(folders.contains(present)) << present;
    }
    // Beginnings of known names, such as "a-", and known folders with an added slash are not
    // members.
    for (const char* absent : {"", "a/b/c/d", "a/", "c", "a/bc", "a/b/", "A", "a-"}) {
        EXPECT_FALSE(folders.contains(absent)) << absent;
    }
    EXPECT_FALSE(folders.empty());
    EXPECT_TRUE(RuntimeFolders().empty());
}

// Random trees of a small alphabet, so that names share beginnings, ends and whole elements.
TEST(RuntimeFolders, SameFoldersAndOrderAsASetOfAllAncestors) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(7);
    const std::string alphabet = "ab-./";
    for (int round = 0; round < 200; ++round) {
        std::vector<fs::path> added;
        RuntimeFolders folders;
        for (int n = std::uniform_int_distribution<int>(1, 12)(random); n > 0; --n) {
            std::string text;
            for (int elements = std::uniform_int_distribution<int>(1, 4)(random); elements > 0; --elements) {
                text += text.empty() ? "" : "/";
                for (int length = std::uniform_int_distribution<int>(1, 3)(random); length > 0; --length) {
                    // The upper bound leaves out the last character, the slash, so separators come
                    // only from the loop over elements. Elements such as "." or ".." can occur and
                    // are kept as plain names.
                    text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 2)(random)];
                }
            }
            added.emplace_back(text);
            folders.insert(text);
        }
        const std::set<fs::path> expected = withAncestors(added);
        ASSERT_EQ(folderList(folders), std::vector<fs::path>(expected.begin(), expected.end()));
        ASSERT_EQ(innerFirst(folders), std::vector<fs::path>(expected.rbegin(), expected.rend()));
        RuntimeFolders created;  // every folder added outer first, as unpacking records them
        for (const fs::path& folder : expected) {
            created.insert(folder.native());
        }
        ASSERT_EQ(folderList(created), std::vector<fs::path>(expected.begin(), expected.end()));
        ASSERT_EQ(innerFirst(created), std::vector<fs::path>(expected.rbegin(), expected.rend()));
        for (const fs::path& folder : expected) {
            ASSERT_TRUE(folders.contains(folder.native())) << folder;
            // The letter z is outside the alphabet, so this child cannot have been added.
            ASSERT_FALSE(folders.contains((folder / "z").native())) << folder;
        }
    }
}

}  // namespace
}  // namespace hub
