/*
 * Reads a folder's entries with opendir and stat, filters them by attribute bits and ";"-separated
 * wildcard masks, and turns each into a TExplorerItem. Its sub texts hold the size, MIME type
 * description, date, attribute letters, full path and a kind tag. Sorting reads these same texts
 * back: CompareExplorerItems recognizes folders by a size text of a single blank, and
 * ExplorerSortValue parses sizes written with thousands commas and dates in the fixed format that
 * ExplorerDateText writes.
 */
#include "components/widgets/file_explorer/file_explorer_items.h"

#include "components/base/collect_files.h"
#include "components/widgets/encoding/qt_file_names.h"
#include "components/base/string_utils.h"

#include <QDateTime>
#include <QLocale>
#include <QMimeDatabase>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace morvel {

namespace {

// These formats are fixed and month-first, whatever the locale, so ExplorerSortValue can parse
// back exactly what ExplorerDateText writes.
const QString kDateFormat = QStringLiteral("MM/dd/yyyy hh:mm");
const QString kDateOnlyFormat = QStringLiteral("MM/dd/yyyy");

struct Entry {
    std::string name;
    struct stat info {};
    bool folder = false;
    int attributes = 0;
};

std::vector<Entry> readFolder(const std::string& folder)
{
    std::vector<Entry> entries;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return entries;
    while (const dirent* found = readdir(dir)) {
        Entry entry;
        entry.name = found->d_name;
        if (entry.name == "." || entry.name == "..")
            continue;
        const std::string path = folder + entry.name;
        // A link shows what it points at; a dangling one is a file of size 0.
        if (stat(path.c_str(), &entry.info) != 0 && lstat(path.c_str(), &entry.info) != 0)
            continue;
        entry.folder = S_ISDIR(entry.info.st_mode);
        if (entry.folder)
            entry.attributes |= faDirectory;
        else
            entry.attributes |= faArchive;
        // A leading dot in the name marks the entry hidden.
        if (entry.name.front() == '.')
            entry.attributes |= faHidden;
        // ReadOnly is not a bit stored on the entry. It means the process may not write it, as
        // access checks with the real user and group ids.
        if (access(path.c_str(), W_OK) != 0)
            entry.attributes |= faReadOnly;
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    return entries;
}

// Each of ReadOnly, Hidden and SysFile that is set on an entry must also be enabled in fileType,
// while Archive and Directory are never filtered. With the default ftReadOnly|ftArchive|ftNormal,
// dot-names are dropped and read-only files stay.
bool allowed(int attributes, int fileType)
{
    if ((attributes & faReadOnly) && !(fileType & ftReadOnly))
        return false;
    if ((attributes & faHidden) && !(fileType & ftHidden))
        return false;
    if ((attributes & faSysFile) && !(fileType & ftSystem))
        return false;
    return true;
}

bool matchesMask(const std::string& pattern, const std::string& name)
{
    // The catch-all patterns bypass MatchWildcard, so names with no dot are still listed under
    // "*.*".
    if (pattern == "*.*" || pattern == "*")
        return true;
    return MatchWildcard(pattern, name);
}

QString typeName(const QMimeType& type)
{
    return type.comment().isEmpty() ? type.name() : type.comment();
}

TExplorerItem makeItem(const std::string& folder, const Entry& entry, const QMimeDatabase& mimes)
{
    TExplorerItem item;
    item.caption = ToQtFileName(entry.name);
    item.path = folder + entry.name;
    item.kind = entry.folder ? otDirectory : otFile;
    // Files are typed by their name's extension only, and their contents are never opened.
    const QMimeType type = entry.folder ? mimes.mimeTypeForName(QStringLiteral("inode/directory"))
                                        : mimes.mimeTypeForFile(item.caption, QMimeDatabase::MatchExtension);
    item.mimeName = type.name();
    if (entry.folder) {
        // CompareExplorerItems tells folders apart by this single blank in the size text.
        item.sub[0] = QStringLiteral(" ");
    } else {
        // Only regular files carry a size; devices, FIFOs and dangling links show 0.
        item.size = S_ISREG(entry.info.st_mode) ? static_cast<std::int64_t>(entry.info.st_size) : 0;
        item.sub[0] = QString::number(item.size);
    }
    item.sub[1] = typeName(type);
    item.sub[2] = ExplorerDateText(static_cast<std::int64_t>(entry.info.st_mtime));
    item.sub[3] = AttributeLetters(entry.attributes);
    item.sub[4] = ToQtFileName(item.path);
    item.sub[5] = entry.folder ? QStringLiteral("dir") : QStringLiteral("file");
    return item;
}

} // namespace

QString AttributeLetters(int attributes)
{
    QString letters;
    if (attributes & faArchive)
        letters += QLatin1Char('A');
    if (attributes & faReadOnly)
        letters += QLatin1Char('R');
    if (attributes & faHidden)
        letters += QLatin1Char('H');
    if (attributes & faSysFile)
        letters += QLatin1Char('S');
    return letters;
}

QString ExplorerDateText(std::int64_t secondsSinceEpoch)
{
    // The time is shown in the local time zone.
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(kDateFormat);
}

QString ThousandsText(std::int64_t value)
{
    // A comma goes in every three digits from the right: 1234567 becomes "1234,567" and then
    // "1,234,567", and -1000 gives "-1,000".
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

std::vector<TExplorerItem> ListFolderItems(const std::string& folder, const std::string& mask, int fileType)
{
    std::vector<TExplorerItem> items;
    // An empty folder yields no items rather than a read of the current directory. Otherwise a
    // missing trailing '/' is appended.
    const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    if (dir.empty())
        return items;
    const std::vector<Entry> entries = readFolder(dir);
    const QMimeDatabase mimes;
    // Folders come first and ignore the mask. Files follow, grouped by pattern in the mask's order
    // and in directory order within each group. With the mask "*.txt;a*", "a.txt" is listed once,
    // under the first pattern.
    for (const Entry& entry : entries)
        if (entry.folder && allowed(entry.attributes, fileType))
            items.push_back(makeItem(dir, entry, mimes));

    std::vector<std::string> patterns;
    SplitToStrings(mask, ";", patterns, false);
    // A file that matches two patterns is still one file.
    std::set<std::string> listed;
    for (const std::string& pattern : patterns)
        for (const Entry& entry : entries)
            if (!entry.folder && allowed(entry.attributes, fileType) && matchesMask(pattern, entry.name) &&
                listed.insert(entry.name).second)
                items.push_back(makeItem(dir, entry, mimes));
    return items;
}

double ExplorerSortValue(const QString& text)
{
    QString plain = text;
    // Commas are dropped so that "1,234" parses as 1234. Text that is not a number falls through
    // to the two date formats.
    plain.remove(QLatin1Char(','));
    bool number = false;
    const double value = QLocale::c().toDouble(plain.trimmed(), &number);
    if (number && !plain.trimmed().isEmpty())
        return value;
    QDateTime when = QDateTime::fromString(text.trimmed(), kDateFormat);
    if (!when.isValid())
        when = QDateTime(QDate::fromString(text.trimmed(), kDateOnlyFormat), QTime(0, 0));
    if (!when.isValid())
        return 0;
    // The value counts days from 1899-12-30 plus the fraction of the day, so "01/01/1900 12:00"
    // gives 2.5. Text that parses as neither a number nor a date sorts as 0.
    static const QDate epoch(1899, 12, 30);
    return static_cast<double>(epoch.daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

int CompareExplorerItems(const TExplorerItem& a, const TExplorerItem& b, int column, int flag)
{
    // Folder rows are ordered before all other rows, files and drives alike, before the flag is
    // applied.
    const bool aFolder = a.sub[0] == QLatin1String(" ");
    const bool bFolder = b.sub[0] == QLatin1String(" ");
    int result = 0;
    if (aFolder != bFolder) {
        result = aFolder ? -1 : 1;
    } else if (column <= 0) {
        // Column 0 compares the captions upper-cased, so letter case is ignored.
        result = a.caption.toUpper().compare(b.caption.toUpper());
    } else {
        // Column n reads sub[n-1], capped at sub[5]. Columns 1 and 3, the size and the date in a
        // folder listing, compare as numbers, so "900" sorts before "1,200".
        const std::size_t index = static_cast<std::size_t>(std::min(column - 1, 5));
        if (column == 1 || column == 3) {
            const double x = ExplorerSortValue(a.sub[index]);
            const double y = ExplorerSortValue(b.sub[index]);
            result = x < y ? -1 : x > y ? 1 : 0;
        } else {
            result = QString::compare(a.sub[index], b.sub[index], Qt::CaseInsensitive);
        }
    }
    result = result < 0 ? -1 : result > 0 ? 1 : 0;
    // Flag 1 negates every result, the folder-first order included, so the 900 and 1,200 pair then
    // returns 1.
    return flag == 1 ? -result : result;
}

} // namespace morvel
