// The drive list: the mounted volumes a user works with, each with its type,
// size and free space.
#include "components/widgets/file_explorer/file_explorer_drives.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <cstdlib>

namespace morvel {
namespace {

// Removes every comma before parsing, so a size shown as "1,234,567" compares as 1234567; the
// QString is taken by value, so the caller's text is untouched.
std::int64_t NumberOf(QString text)
{
    return text.remove(QLatin1Char(',')).toLongLong();
}

// The first item must be the root volume; its sub texts are checked by position: 0 holds the type
// text, 1 the capacity, 2 the free space, 4 the path and 5 "drv".
TEST(ExplorerDrives, TheRootShowsWithTheSizesOfItsVolume)
{
    const std::vector<TExplorerItem> items = ListDriveItems();
    ASSERT_FALSE(items.empty());
    const TExplorerItem& root = items.front();
    EXPECT_EQ(root.path, "/");
    EXPECT_EQ(root.sub[4], "/");
    EXPECT_EQ(root.sub[5], "drv");
    EXPECT_EQ(root.kind, otDisk);
    // Which type the root gets depends on the machine, so any of the seven type texts passes.
    const QStringList types = {"<unknown>", "<not exists>", "Removable", "Fixed", "Remote", "CDROM", "RAM"};
    EXPECT_TRUE(types.contains(root.sub[0])) << root.sub[0].toStdString();

    struct statvfs fs {};
    ASSERT_EQ(statvfs("/", &fs), 0);
    // Both sizes are block counts times the fragment size; for example, 1,000,000 blocks of 4096
    // bytes give 4,096,000,000 bytes.
    const auto unit = static_cast<std::int64_t>(fs.f_frsize);
    const std::int64_t capacity = static_cast<std::int64_t>(fs.f_blocks) * unit;
    EXPECT_EQ(NumberOf(root.sub[1]), capacity);
    // Others write on the disk meanwhile: the free space may move a little.
    const std::int64_t free = static_cast<std::int64_t>(fs.f_bavail) * unit;
    // The allowed drift is one percent of the capacity, so on a 100 GB volume the free space may
    // differ by up to 1 GB.
    EXPECT_LE(std::llabs(NumberOf(root.sub[2]) - free), capacity / 100);
}

// GetDiskInfo fills the info from the same statvfs fields; for a path that cannot be queried it
// returns false and leaves capacity and freeBytes at zero, even though the same info was filled by
// the earlier call.
TEST(ExplorerDrives, DiskInfoOfTheRootAndOfNothing)
{
    TDiskInfo info;
    ASSERT_TRUE(GetDiskInfo("/", info));
    struct statvfs fs {};
    ASSERT_EQ(statvfs("/", &fs), 0);
    EXPECT_EQ(info.drive, "/");
    EXPECT_EQ(info.totalClusters, fs.f_blocks);
    EXPECT_EQ(info.bytesPerSector, fs.f_frsize);
    EXPECT_FALSE(info.fileSystem.empty());
    EXPECT_EQ(info.readOnlyVolume, (fs.f_flag & ST_RDONLY) != 0);
    EXPECT_EQ(info.longNames, fs.f_namemax >= 255);
    // The serial text always has nine characters, whatever the volume.
    EXPECT_EQ(info.serialText.size(), 9u);

    EXPECT_FALSE(GetDiskInfo("/no/such/volume", info));
    EXPECT_EQ(info.capacity, 0);
    EXPECT_EQ(info.freeBytes, 0);
}

// The table is in /proc/mounts form, where \040 stands for a blank and \134 for a backslash. The
// expected list drops proc, /boot, the tmpfs at /mnt/tools, and the disk at /mnt/data that the
// later tmpfs covers. The result comes back sorted by mount point, not in table order: /srv/share
// comes after /mnt/data\old.
TEST(ExplorerDrives, TheVolumesOfAMountTable)
{
    const char* table = "proc /proc proc rw 0 0\n"
                        "/dev/vda1 / ext4 rw 0 0\n"
                        "/dev/vda2 /boot ext4 rw 0 0\n"                    // the system's, not the user's
                        "/dev/vdb1 /home ext4 rw 0 0\n"                    // home
                        "/dev/sdb1 /media/ann/USB\\040STICK vfat rw 0 0\n" // removable, a blank in its name
                        "server:/share /srv/share nfs4 rw 0 0\n"           // network, anywhere
                        "tools /mnt/tools tmpfs ro 0 0\n"                  // no disk
                        "/dev/sdc1 /mnt/data ext4 rw 0 0\n"
                        "/dev/sdc1 /mnt/data\\134old ext4 rw 0 0\n" // a backslash in its name
                        "tmpfs /mnt/data tmpfs rw 0 0\n";           // now covers the disk before it
    const std::vector<TMountEntry> volumes = UserVolumes(ParseMountTable(table), "/home/ann");
    std::vector<std::string> points;
    for (const TMountEntry& volume : volumes)
        points.push_back(volume.mountPoint);
    EXPECT_EQ(points, (std::vector<std::string>{"/", "/home", "/media/ann/USB STICK", "/mnt/data\\old", "/srv/share"}));
    EXPECT_EQ(volumes[2].device, "/dev/sdb1");
    EXPECT_EQ(volumes[2].fileSystem, "vfat");
}

TEST(ExplorerDrives, TypeTextsOfVolumes)
{
    struct Case {
        TMountEntry volume;
        const char* text;
    };
    const Case cases[] = {
        {{"server:/x", "/srv/x", "nfs"}, "Remote"},
        {{"/dev/sr0", "/media/ann/DISC", "iso9660"}, "CDROM"},
        {{"tmpfs", "/", "tmpfs"}, "RAM"},
        {{"/dev/no-such-disk", "/media/ann/STICK", "vfat"}, "Removable"},
        {{"/dev/no-such-disk", "/", "ext4"}, "Fixed"},
    };
    // The devices named here do not exist, so DriveTypeOf has to choose from the file system and
    // mount point alone: nfs gives Remote, iso9660 gives CDROM, tmpfs gives RAM, vfat under /media
    // gives Removable, and ext4 at the root gives Fixed.
    for (const Case& c : cases)
        EXPECT_EQ(DriveTypeText(DriveTypeOf(c.volume)), c.text) << c.volume.mountPoint;
}

} // namespace
} // namespace morvel
