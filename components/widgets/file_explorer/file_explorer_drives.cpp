/*
 * Builds the drive list from the kernel's mount table. ParseMountTable splits and unescapes its
 * lines, UserVolumes keeps the mount in effect on each point a user works with, and ListDriveItems
 * reads each of those through readDiskInfo, which combines QStorageInfo with statvfs and a table
 * of per-file-system flags. DriveTypeOf classifies a volume by file system, mount place and the
 * device's removable flag under /sys. Nothing is cached: each call rereads /proc/self/mounts and
 * every volume.
 */
#include "components/widgets/file_explorer/file_explorer_drives.h"

#include "components/base/file_utils.h"
#include "components/widgets/encoding/qt_file_names.h"

#include <QStorageInfo>

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace morvel {

namespace {

// File-system type names counted as network mounts. UserVolumes keeps them wherever they are
// mounted, and DriveTypeOf reports them as remote before any other test.
const std::set<std::string, std::less<>> kNetworkFileSystems = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "afs", "ceph", "glusterfs", "davfs", "fuse.rclone",
};

// What each file system keeps, for the flags of a volume; any other keeps
// names case-sensitively and as given, and nothing more.
struct TFileSystemFlags {
    std::string_view name;
    // readDiskInfo copies these flags into TDiskInfo when name equals the reported file-system
    // type exactly.
    bool caseSensitive, casePreserved, unicodeOnDisk, persistentAcls, fileCompression;
};
// clang-format off
constexpr TFileSystemFlags kFileSystemFlags[] = {
    {"msdos",    false, false, false, false, false},
    {"vfat",     false, true,  true,  false, false},
    {"exfat",    false, true,  true,  false, false},
    {"ntfs",     true,  true,  true,  true,  true},
    {"ntfs3",    true,  true,  true,  true,  true},
    {"udf",      true,  true,  true,  false, false},
    {"iso9660",  true,  true,  false, false, false},
    {"ext2",     true,  true,  false, true,  false},
    {"ext3",     true,  true,  false, true,  false},
    {"ext4",     true,  true,  false, true,  false},
    {"xfs",      true,  true,  false, true,  false},
    {"btrfs",    true,  true,  false, true,  true},
    {"zfs",      true,  true,  false, true,  true},
    {"f2fs",     true,  true,  false, true,  true},
};
// clang-format on

std::string decodeField(std::string_view field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto digit = [&field](std::size_t at) { return field[at] >= '0' && field[at] <= '7'; };
        // Each backslash followed by exactly three octal digits becomes the byte they give, so
        // "/mnt/my\040disk" becomes "/mnt/my disk". A backslash without three octal digits after
        // it is copied as it stands.
        const bool octal = field[i] == '\\' && i + 3 < field.size() && digit(i + 1) && digit(i + 2) && digit(i + 3);
        if (octal) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

bool within(const std::string& path, std::string_view folder)
{
    // True only for a strict descendant. "/media/usb" is within "/media", but "/media" itself and
    // "/mediaX" are not, because the character right after the prefix must be '/'.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Whether the block device reports removable media (its own flag, or for a
// partition its disk's).
bool removableDevice(const std::string& device)
{
    char resolved[PATH_MAX];
    // Only paths under /dev/ are examined. realpath resolves links to the kernel's device name,
    // and its last component (say sdb1) then names the entry under /sys/class/block.
    if (device.rfind("/dev/", 0) != 0 || !realpath(device.c_str(), resolved))
        return false;
    const std::string name = std::string(resolved).substr(std::string(resolved).rfind('/') + 1);
    char block[PATH_MAX];
    if (!realpath(("/sys/class/block/" + name).c_str(), block))
        return false;
    // A whole disk has its own removable file, and a partition's sysfs folder lies inside its
    // disk's, so the parent's file is tried second. The first file that yields a number decides,
    // and only the value 1 counts as removable.
    for (const std::string& flagFile : {std::string(block) + "/removable", std::string(block) + "/../removable"}) {
        std::ifstream in(flagFile);
        int flag = 0;
        if (in >> flag)
            return flag == 1;
    }
    return false;
}

enum class TVolumeState { ready, notReady, gone };

TVolumeState readDiskInfo(const std::string& root, TDiskInfo& info)
{
    // Every field is reset first. A volume whose statvfs fails still reports its label, file
    // system and type, with all sizes 0.
    info = TDiskInfo{};
    info.drive = root;
    const QStorageInfo storage(ToQtFileName(root));
    info.fileSystem = storage.fileSystemType().toStdString();
    info.volumeLabel = storage.name().toStdString();
    // An invalid QStorageInfo gives kDriveUnknown without probing the device.
    info.driveType =
        storage.isValid() ? DriveTypeOf({storage.device().toStdString(), root, info.fileSystem}) : kDriveUnknown;

    struct statvfs fs {};
    if (statvfs(root.c_str(), &fs) != 0)
        return errno == ENOENT || errno == ENOTDIR ? TVolumeState::gone : TVolumeState::notReady;
    info.bytesPerSector = static_cast<std::uint32_t>(fs.f_frsize);
    // Each fragment counts as one sector in a cluster of one, so totalClusters times
    // bytesPerSector equals capacity.
    info.sectorsPerCluster = 1;
    info.totalClusters = fs.f_blocks;
    info.freeClusters = fs.f_bfree;
    info.capacity = static_cast<std::int64_t>(fs.f_blocks) * static_cast<std::int64_t>(fs.f_frsize);
    // Free bytes use f_bavail, the blocks open to unprivileged use, while freeClusters holds
    // f_bfree, which can be larger.
    info.freeBytes = static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
    info.serialNumber = fs.f_fsid;
    char serial[16];
    // Only the low 32 bits of the file-system id are shown, as two groups of four hex digits:
    // 0x1234ABCD gives "1234-ABCD".
    const auto low = static_cast<unsigned>(fs.f_fsid & 0xFFFFFFFFu);
    std::snprintf(serial, sizeof serial, "%04X-%04X", low >> 16, low & 0xFFFFu);
    info.serialText = serial;
    // These are the defaults for a file system the table does not list. A matching row overrides
    // them and also sets the three flags that otherwise stay false.
    info.caseSensitive = true;
    info.casePreserved = true;
    for (const TFileSystemFlags& flags : kFileSystemFlags)
        if (flags.name == info.fileSystem) {
            info.caseSensitive = flags.caseSensitive;
            info.casePreserved = flags.casePreserved;
            info.unicodeOnDisk = flags.unicodeOnDisk;
            info.persistentAcls = flags.persistentAcls;
            info.fileCompression = flags.fileCompression;
        }
    info.readOnlyVolume = (fs.f_flag & ST_RDONLY) != 0;
    // f_namemax is the longest name the file system accepts; 255 or more counts as long names.
    info.longNames = fs.f_namemax >= 255;
    return TVolumeState::ready;
}

std::string readMountTable()
{
    // An unreadable file leaves the text empty. ListDriveItems then falls back to a list holding
    // only the root.
    std::ifstream in("/proc/self/mounts");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

QString DriveTypeText(int driveType)
{
    // clang-format off
    static const char* const kTexts[] = {"<unknown>", "<not exists>", "Removable", "Fixed", "Remote", "CDROM", "RAM"};
    // clang-format on
    if (driveType < 0 || driveType > 6)
        driveType = 0;
    return QString::fromLatin1(kTexts[driveType]);
}

std::vector<TMountEntry> ParseMountTable(std::string_view text)
{
    std::vector<TMountEntry> mounts;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string device, mountPoint, fileSystem;
        // A line with fewer than three blank-separated fields is skipped. Fields after the third,
        // such as the mount options, are ignored.
        if (fields >> device >> mountPoint >> fileSystem)
            mounts.push_back({decodeField(device), decodeField(mountPoint), decodeField(fileSystem)});
    }
    return mounts;
}

std::vector<TMountEntry> UserVolumes(const std::vector<TMountEntry>& mounts, const std::string& home)
{
    // The home path goes through RemovePathSeparator before it is compared with mount points for
    // exact equality.
    const std::string homeFolder = RemovePathSeparator(home);
    std::map<std::string, TMountEntry> inEffect;
    for (const TMountEntry& mount : mounts) {
        const std::string& at = mount.mountPoint;
        const bool network = kNetworkFileSystems.count(mount.fileSystem) > 0;
        const bool disk = mount.device.rfind("/dev/", 0) == 0;
        const bool userPlace = at == "/home" || (!homeFolder.empty() && at == homeFolder) || within(at, "/home") ||
                               within(at, "/media") || within(at, "/run/media") || within(at, "/mnt");
        // Mounts are handled in table order, so a later mount on the same point replaces an
        // earlier one. If the later one does not qualify, such as a tmpfs over /mnt/data, the
        // point drops out of the list.
        if (at == "/" || network || (disk && userPlace))
            inEffect[at] = mount;
        else
            inEffect.erase(at); // something else now covers the point
    }
    std::vector<TMountEntry> volumes;
    // The map's order puts "/" first and each volume after the one it lies in.
    for (auto& [at, mount] : inEffect)
        volumes.push_back(std::move(mount));
    return volumes;
}

int DriveTypeOf(const TMountEntry& volume)
{
    static const std::set<std::string, std::less<>> ram{"tmpfs", "ramfs"};
    static const std::set<std::string, std::less<>> optical{"iso9660", "udf"};
    // The tests run in this order, so an iso9660 image mounted under /media is a CD-ROM rather
    // than removable.
    if (kNetworkFileSystems.count(volume.fileSystem))
        return kDriveRemote;
    if (optical.count(volume.fileSystem))
        return kDriveCdRom;
    if (ram.count(volume.fileSystem))
        return kDriveRam;
    // A mount under /media or /run/media counts as removable even when the device's own flag says
    // otherwise.
    if (within(volume.mountPoint, "/media") || within(volume.mountPoint, "/run/media") ||
        removableDevice(volume.device))
        return kDriveRemovable;
    return kDriveFixed;
}

bool GetDiskInfo(const std::string& root, TDiskInfo& info)
{
    return readDiskInfo(root, info) == TVolumeState::ready;
}

std::vector<TExplorerItem> ListDriveItems()
{
    // An unset HOME gives an empty home, which UserVolumes then leaves out of its checks.
    const char* home = std::getenv("HOME");
    std::vector<TMountEntry> volumes = UserVolumes(ParseMountTable(readMountTable()), home ? home : "");
    if (volumes.empty())
        volumes.push_back({{}, "/", {}}); // no mount table to read: the root is still there
    std::vector<TExplorerItem> items;
    for (const TMountEntry& volume : volumes) {
        TDiskInfo info;
        const TVolumeState state = readDiskInfo(volume.mountPoint, info);
        if (state == TVolumeState::gone)
            continue;
        const bool ready = state == TVolumeState::ready;
        TExplorerItem item;
        const QString place = ToQtFileName(volume.mountPoint);
        // The caption is the bare mount point, or "Label (/mount/point)" when the volume has a
        // label.
        item.caption = info.volumeLabel.empty()
                           ? place
                           : QString::fromStdString(info.volumeLabel) + QStringLiteral(" (") + place + QLatin1Char(')');
        item.path = volume.mountPoint;
        item.kind = otDisk;
        item.mimeName = QStringLiteral("inode/directory");
        // sub[3] stays empty, and sizes show 0 for a volume that is not ready. Because a type text
        // is never a single blank, CompareExplorerItems does not treat drives as folders.
        item.sub[0] = DriveTypeText(info.driveType);
        item.sub[1] = ThousandsText(ready ? info.capacity : 0);
        item.sub[2] = ThousandsText(ready ? info.freeBytes : 0);
        item.sub[4] = ToQtFileName(AddPathSeparator(volume.mountPoint));
        item.sub[5] = QStringLiteral("drv");
        items.push_back(item);
    }
    return items;
}

} // namespace morvel
