#pragma once
// What the file explorer lists of one folder: its entries filtered by masks
// and attributes, each with the texts of its columns, and the order the
// explorer sorts them in. The drive list is in file_explorer_drives.h.

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvel {

// Which files are listed (TFileType, combined as bits).
inline constexpr int ftReadOnly = 0x01;
inline constexpr int ftHidden = 0x02;
inline constexpr int ftSystem = 0x04;
inline constexpr int ftArchive = 0x20;
inline constexpr int ftNormal = 0x80;

// Kinds of items (TObjectTypes, combined as bits).
inline constexpr int otFile = 0x01;
inline constexpr int otDirectory = 0x02;
inline constexpr int otDisk = 0x04;

// The value of Directory that shows the drive list.
inline constexpr const char* kDrivesDirectory = "DRIVES";

struct TExplorerItem {
    QString caption;
    // Sub-items: size (or drive type), type name (or disk size), modified
    // (or free space), attribute letters, full path, "file"/"dir"/"drv".
    std::array<QString, 6> sub;
    std::string path; // full path, bytes as the file system has them
    int kind = otFile;
    std::int64_t size = 0; // files only
    QString mimeName;      // for the icon
};

// "A" archive, "R" read-only, "H" hidden, "S" system, in that order, from
// the listing attribute bits (faArchive ...).
QString AttributeLetters(int attributes);
// Modification time as the explorer shows it: "MM/dd/yyyy hh:mm".
QString ExplorerDateText(std::int64_t secondsSinceEpoch);
// "###,###,##0".
QString ThousandsText(std::int64_t value);

// The folder's entries: first the folders, then per mask pattern (";"-
// separated, "*.*" is every name) the files, each listed once. Hidden,
// read-only and system entries only when FileType allows them. Nothing when
// the folder cannot be read.
std::vector<TExplorerItem> ListFolderItems(const std::string& folder, const std::string& mask, int fileType);
// The explorer's order for the sort column: folders first, then by name
// (column 0), by number or date (columns 1 and 3), or by text ignoring case;
// Flag 1 reverses all of it. Negative, 0 or positive.
int CompareExplorerItems(const TExplorerItem& a, const TExplorerItem& b, int column, int flag);
// A column's text as a number for sorting: decimal (thousands separators
// ignored), else an explorer date as days since 12/30/1899, else 0.
double ExplorerSortValue(const QString& text);

} // namespace morvel
