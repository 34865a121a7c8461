// The volume list: this machine's mount table against findmnt, and a fixed
// mount table with the cases findmnt cannot be made to show here.
#include "ZRK_ConfigObj.h"
#include "volumes/ZRK_DiskVolumeList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace
{

// findmnt -r escapes blanks and other bytes as \xNN.
std::string UnescapeFindmnt(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A full escape takes four characters, so three more must follow the backslash.
        // "/mnt/my\x20data" becomes "/mnt/my data": the two digits are read as hex, i moves on by
        // 3 and the loop's own step passes the fourth character.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

TEST(DiskVolumeList, MatchesFindmntBlockDeviceFileSystems)
{
    FILE* pipe = popen("findmnt -rn -o TARGET,SOURCE,FSTYPE", "r");
    ASSERT_NE(pipe, nullptr);
    // A set, since the order of the two listings does not matter and a mount point listed twice
    // counts once.
    std::set<std::string> expected;
    char line[8192];
    while (fgets(line, sizeof(line), pipe)) {
        char target[4096], source[4096], fs[256];
        // Splitting at blanks works because findmnt -r escapes those inside a field. The widths
        // leave room for the terminating null, and lines with fewer than three fields are passed
        // over.
        if (sscanf(line, "%4095s %4095s %255s", target, source, fs) != 3) continue;
        std::string src(source);
        // Block devices; "[/sub]" marks a bind mount of a sub-tree; squashfs is an image.
        if (src.compare(0, 5, "/dev/") != 0 || src.find('[') != std::string::npos || std::string(fs) == "squashfs")
            continue;
        expected.insert(UnescapeFindmnt(target));
    }
    // popen succeeds even when the shell cannot find findmnt; that shows only here, as a non-zero
    // exit status.
    ASSERT_EQ(pclose(pipe), 0);
    // Without a single block device mount the comparison below could pass with two empty sets.
    ASSERT_FALSE(expected.empty());

    ZRK_DiskVolumeList list;
    uint32_t err = 0;
    ASSERT_EQ(list.Update(&err), 1);
    std::set<std::string> local;
    for (auto* item = list.GetHead(); item; item = item->GetNext()) {
        ZRK_DiskVolume* v = item->GetValue();
        EXPECT_STREQ(item->GetName(), v->GetPath());
        // Network volumes have no counterpart in expected, which holds only sources under /dev/.
        if (v->GetType() == ZRK_VOLUME_REMOTE) continue;
        local.insert(v->GetPath());
        EXPECT_EQ(v->GetStatus(), 0u) << v->GetPath();
        EXPECT_GT(v->GetTotalDiskSpace(), 0u) << v->GetPath();
        EXPECT_LE(v->GetFreeDiskSpace(), v->GetTotalDiskSpace());
    }
    EXPECT_EQ(local, expected);

    ZRK_DiskVolume* root = nullptr;
    ASSERT_EQ(list.GetDiskVolume("/", &root), 1);
    // The list travels in an object and comes back whole.
    ZRK_ConfigObj obj("DiskListObj");
    ASSERT_EQ(list.Serialize(&obj), 1);
    ZRK_DiskVolumeList back;
    ASSERT_EQ(back.Deserialize(&obj), 1);
    // Must stop the test on a mismatch: the loop below ends with a alone, so a shorter second list
    // would have it follow a null b.
    ASSERT_EQ(back.Count(), list.Count());
    for (auto *a = list.GetHead(), *b = back.GetHead(); a; a = a->GetNext(), b = b->GetNext()) {
        EXPECT_STREQ(a->GetName(), b->GetName());
        EXPECT_EQ(a->GetValue()->GetTotalDiskSpace(), b->GetValue()->GetTotalDiskSpace());
        EXPECT_EQ(a->GetValue()->GetType(), b->GetValue()->GetType());
        EXPECT_STREQ(a->GetValue()->GetFileSystem(), b->GetValue()->GetFileSystem());
    }

    char status[260];
    list.BuildStatusString(status, sizeof(status));
    EXPECT_NE(std::string(status).find("Total: "), std::string::npos) << status;
}

TEST(DiskVolumeList, MountTableCases)
{
    // Nine mounts and a broken line, of which four volumes remain. proc, tmpfs, overlay and
    // squashfs are dropped, and so is /bound, whose root field /srv/sub marks it as part of a file
    // system already listed. The octal escape \040 is 32, a blank, so the second volume is
    // "/mnt/my data".
    const std::string table = "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
                              "25 23 0:23 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
                              "27 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sdz1 rw\n"
                              "28 27 8:2 / /mnt/my\\040data ro,relatime - xfs /dev/sdz2 ro\n"
                              "29 27 8:1 /srv/sub /bound rw - ext4 /dev/sdz1 rw\n"
                              "30 27 0:50 / /mnt/share rw - cifs //nas/public rw\n"
                              "31 27 7:0 / /snap/core squashfs ro - squashfs /dev/loop0 ro\n"
                              "32 27 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
                              "33 27 0:60 / /var/lib/docker/overlay rw - overlay overlay rw\n"
                              "garbage line\n";
    ZRK_DiskVolumeList list;
    ASSERT_EQ(list.UpdateFromMountInfo(table), 1);
    struct {
        const char* path;
        uint32_t type;
        const char* fs;
        int readOnly;
    } want[] = {
        {"/", ZRK_VOLUME_FIXED, "ext4", 0},
        {"/mnt/my data", ZRK_VOLUME_FIXED, "xfs", 1},
        {"/mnt/share", ZRK_VOLUME_REMOTE, "cifs", 0},
        {"/media/cd", ZRK_VOLUME_OPTICAL, "iso9660", 1},
    };
    // Guards the walk below, which steps through the list once per expected row and relies on the
    // volumes keeping the order of the table.
    ASSERT_EQ(list.Count(), sizeof(want) / sizeof(want[0]));
    auto* item = list.GetHead();
    for (const auto& w : want) {
        ZRK_DiskVolume* v = item->GetValue();
        EXPECT_STREQ(v->GetPath(), w.path);
        EXPECT_EQ(v->GetType(), w.type) << w.path;
        EXPECT_STREQ(v->GetFileSystem(), w.fs);
        EXPECT_EQ(v->GetReadOnly(), w.readOnly) << w.path;
        item = item->GetNext();
    }
    ZRK_DiskVolume* share = nullptr;
    ASSERT_EQ(list.GetDiskVolume("/mnt/share", &share), 1);
    EXPECT_STREQ(share->GetRemoteName(), "//nas/public");

    // A copy is deep and keeps 64-bit sizes.
    share->SetFreeDiskSpace(5ull << 40);
    ZRK_DiskVolumeList copy(list);
    list.ClearAll();
    // share pointed into the list just cleared, so it is fetched again from the copy before it is
    // used.
    ASSERT_EQ(copy.GetDiskVolume("/mnt/share", &share), 1);
    EXPECT_EQ(share->GetFreeDiskSpace(), 5ull << 40);

    char status[260];
    // The list is empty after ClearAll, which gives this fixed text in place of the totals.
    list.BuildStatusString(status, sizeof(status));
    EXPECT_STREQ(status, "No Disks");
}
