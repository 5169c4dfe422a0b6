/*
 * Checks how a path or file system is judged local: by its magic number, by the mount type where
 * FUSE gives different systems the same number, and by an existing parent folder.
 */
#include "platform/volume.h"

#include <gtest/gtest.h>

namespace korvel::platform {
namespace {

TEST(VolumeTest, NetworkAndOpticalFileSystemsAreNotLocal) {
    struct Case {
        unsigned long magic;
        const char* mountType;
        bool local;
    };
    // The two FUSE rows share one magic number, so only the mount type can separate them.
    const Case cases[] = {
        {0xEF53, "", true},                  // ext4
        {0x01021994, "", true},              // tmpfs
        {0x65735546, "fuse.ntfs-3g", true},  // a FUSE-mounted stick
        {0x65735546, "fuse.sshfs", false},
        {0x6969, "", false},      // NFS
        {0xFF534D42, "", false},  // CIFS
        {0xFE534D42, "", false},  // SMB2
        {0x01021997, "", false},  // 9P
        {0x00C36400, "", false},  // Ceph
        {0x9660, "", false},      // ISO 9660
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isLocalFileSystem(c.magic, c.mountType), c.local) << std::hex << c.magic;
    }
}

TEST(VolumeTest, MissingTailIsJudgedByItsExistingFolder) {
    // Neither of the last two components should exist, which leaves /tmp to decide and requires it
    // to be on a local drive.
    EXPECT_TRUE(isOnLocalDrive("/tmp/korvel-no-such-folder/below"));
}

}  // namespace
}  // namespace korvel::platform
