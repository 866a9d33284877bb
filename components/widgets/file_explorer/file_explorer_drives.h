#pragma once
// The explorer's drive list. What a Linux user has in the place of drives
// are the mounted volumes: the root, home, removable media and network
// mounts, each listed with its type, size and free space.

#include "components/widgets/file_explorer/file_explorer_items.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

// Drive types as the system numbers them, and their texts.
inline constexpr int kDriveUnknown = 0;
inline constexpr int kDriveRemovable = 2;
inline constexpr int kDriveFixed = 3;
inline constexpr int kDriveRemote = 4;
inline constexpr int kDriveCdRom = 5;
inline constexpr int kDriveRam = 6;
QString DriveTypeText(int driveType);

struct TDiskInfo {
    std::string drive; // the mount point
    int driveType = kDriveUnknown;
    std::uint32_t sectorsPerCluster = 0;
    std::uint32_t bytesPerSector = 0;
    std::uint64_t freeClusters = 0;
    std::uint64_t totalClusters = 0;
    std::uint64_t serialNumber = 0;
    std::int64_t capacity = 0;
    std::int64_t freeBytes = 0;
    std::string volumeLabel;
    std::string serialText; // the 8 hexadecimal digits as "XXXX-XXXX"
    std::string fileSystem;
    bool caseSensitive = false;
    bool casePreserved = false;
    bool unicodeOnDisk = false;
    bool persistentAcls = false;
    bool fileCompression = false;
    bool readOnlyVolume = false;
    bool longNames = false; // names of up to 255 bytes
};

// Fills Info for the volume mounted at Root; false when it is not ready
// (sizes 0).
bool GetDiskInfo(const std::string& root, TDiskInfo& info);

// One line of the system's mount table.
struct TMountEntry {
    std::string device;
    std::string mountPoint;
    std::string fileSystem;
};

// The lines of a mount table in the kernel's form (fields separated by
// blanks, blanks and backslashes inside them written as octal escapes).
std::vector<TMountEntry> ParseMountTable(std::string_view text);

// The volumes a user works with, root first and then by mount point: the
// root; disks mounted at the home folder or under /home, /media, /run/media
// and /mnt; network mounts wherever they are. The last mount on a point is
// the one in effect.
std::vector<TMountEntry> UserVolumes(const std::vector<TMountEntry>& mounts, const std::string& home);

// The type text's number for a volume.
int DriveTypeOf(const TMountEntry& volume);

// The drive list of this machine's mounted volumes. A volume that vanishes
// while it is read is left out; one that is not ready shows 0 sizes.
std::vector<TExplorerItem> ListDriveItems();

} // namespace morvel
