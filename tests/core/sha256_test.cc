/*
 * Checks SHA-256 over memory, over files and in pieces against known digests and against each
 * other. It also fixes the rules of the Sha256 object: update may be called many times, finishHex
 * once, and after that or after a move the object refuses further use.
 */
#include "core/sha256.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace korvel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEmptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr const char* kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

class Sha256FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "korvel-sha256-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs a writable string and
        // not a literal. If it fails, root_ stays empty and TearDown removes nothing.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path write(const std::string& name, const std::string& content) {
        fs::path path = root_ / name;
        // The temporary stream closes at the end of this statement, so the content is on file
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    fs::path root_;
};

// FAIL returns from the enclosing function, which therefore has to be void. Exceptions of other
// types pass through and fail the test on their own.
template <typename F>
void expectRuntimeError(F&& call, const char* message) {
    try {
        call();
        FAIL() << "no exception, expected " << message;
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), message);
    }
}

TEST(Sha256Test, FipsVectorsInMemory) {
    EXPECT_EQ(sha256Hex(""), kEmptyDigest);
    EXPECT_EQ(sha256Hex("abc"), kAbcDigest);
}

TEST_F(Sha256FileTest, FipsVectorsFromFiles) {
    EXPECT_EQ(sha256File(write("empty", "")), kEmptyDigest);
    EXPECT_EQ(sha256File(write("abc", "abc")), kAbcDigest);
}

TEST_F(Sha256FileTest, FilesAroundOneBlockMatchMemory) {
    for (std::size_t size : {65536u, 65537u}) {
        std::string content(size, '\0');
        // Adding i / 251 keeps the bytes from repeating every 256: i = 0 gives 0, but i = 256
        // gives 1. A block that is repeated or out of place would change the digest.
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 131 + i / 251);
        EXPECT_EQ(sha256File(write("block", content)), sha256Hex(content)) << size;
    }
}

TEST_F(Sha256FileTest, FolderMissingFileAndFifoCannotBeOpened) {
    fs::path fifo = root_ / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and none exists here, so the call
    // must refuse it without waiting.
    for (const fs::path& path : {root_, root_ / "missing", fifo}) {
        expectRuntimeError([&] { sha256File(path); }, "Cannot open file for hashing");
    }
}

TEST(Sha256Test, IncrementalPiecesMatchOneCall) {
    Sha256 hash;
    hash.update("a", 1);
    // A null pointer is allowed as long as the size is 0; it adds nothing to the hash.
    hash.update(nullptr, 0);
    hash.update("bc", 2);
    EXPECT_EQ(hash.finishHex(), kAbcDigest);
}

TEST(Sha256Test, FinishedHashRefusesFurtherUse) {
    Sha256 hash;
    hash.update("abc", 3);
    EXPECT_EQ(hash.finishHex(), kAbcDigest);
    expectRuntimeError([&] { hash.finishHex(); }, "SHA256 finalization failed");
    // The pointer is valid and the size 0, so the refusal can only come from the finished state.
    expectRuntimeError([&] { hash.update("", 0); }, "Invalid SHA256 input or state");
}

TEST(Sha256Test, NullDataWithSizeIsRefused) {
    Sha256 hash;
    expectRuntimeError([&] { hash.update(nullptr, 1); }, "Invalid SHA256 input or state");
}

TEST(Sha256Test, MovedFromHashHasNoState) {
    Sha256 first;
    first.update("abc", 3);
    Sha256 second(std::move(first));
    // The state has moved to second, which goes on to give the digest of abc, while first refuses
    // even an empty update.
    expectRuntimeError([&] { first.update("", 0); }, "Invalid SHA256 input or state");
    EXPECT_EQ(second.finishHex(), kAbcDigest);
}

TEST(Sha256Test, ToHexIsLowerCaseHighNibbleFirst) {
    // The length is given because the first byte is zero and would otherwise end the string at
    // once.
    EXPECT_EQ(toHex(std::string("\x00\x0f\xf0\xff", 4)), "000ff0ff");
    EXPECT_EQ(toHex(""), "");
}

}  // namespace
}  // namespace korvel
