/*
 * Tests TIniFile against real files in a ScratchFolder and checks both the values read back and
 * the exact bytes left on disk. Each test makes a fresh folder and points one or more TIniFile
 * objects at a file in it. Every write reaches the disk before the call returns, so a second
 * object or readFile sees it with no flush step. The cases cover defaults when nothing exists,
 * names that ignore case, values kept byte for byte, integer parsing, lines the parser leaves
 * alone, deletion, refused input, replacement by rename, and failures that must leave the folder
 * as it was.
 */
#include "components/base/ini_file.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

namespace morvel {
namespace {

using test::readFile;
using test::ScratchFolder;
using test::writeFile;

// Lists a folder's names except "." and ".." in readdir order, which is unspecified; callers
// compare it only with zero or one expected name, so order never matters. A folder that cannot be
// opened gives an empty list.
std::vector<std::string> folderEntries(const std::string& path)
{
    std::vector<std::string> names;
    // opendir returns null on failure, and then both the loop and closedir are skipped.
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// With no file, each reader returns the default it was given, and the existence queries and
// ReadSection report nothing.
TEST(TIniFile, MissingFileGivesDefaults)
{
    ScratchFolder folder;
    const TIniFile ini(folder / "Morvel.ini");
    EXPECT_EQ(ini.ReadString("Init", "WorkDir", "/opt/temp"), "/opt/temp");
    EXPECT_EQ(ini.ReadInteger("Init", "RetainPW", 10), 10);
    EXPECT_TRUE(ini.ReadBool("Init", "ShowImageName", true));
    EXPECT_FALSE(ini.SectionExists("Init"));
    EXPECT_FALSE(ini.ValueExists("Init", "WorkDir"));
    EXPECT_TRUE(ini.ReadSection("Init").empty());
    EXPECT_TRUE(folderEntries(folder.path()).empty()); // reading creates nothing
}

// Filter is written after [TForm1] exists, yet it lands at the end of [Init] and not at the end of
// the file. Sections are parted by one blank line, bools are stored as 1 and 0, and the file ends
// with a line end.
TEST(TIniFile, WritesKeyByKeyInOrder)
{
    ScratchFolder folder;
    TIniFile ini(folder / "Morvel.ini");
    ini.WriteBool("Init", "AutoSize", true);
    ini.WriteInteger("Init", "SlideShowWait", 10);
    ini.WriteString("TForm1", "NormPos", "10,20,810,620");
    ini.WriteInteger("Init", "Filter", -3);
    EXPECT_EQ(readFile(ini.FileName()),
              "[Init]\nAutoSize=1\nSlideShowWait=10\nFilter=-3\n\n[TForm1]\nNormPos=10,20,810,620\n");

    // Another object on the same file sees every change at once.
    const TIniFile other(folder / "Morvel.ini");
    EXPECT_TRUE(other.ReadBool("Init", "AutoSize", false));
    EXPECT_EQ(other.ReadInteger("Init", "SlideShowWait", 0), 10);
    EXPECT_EQ(other.ReadInteger("Init", "Filter", 0), -3);
    // ReadSection returns key names in the order they stand in the file.
    EXPECT_EQ(other.ReadSection("Init"), (std::vector<std::string>{"AutoSize", "SlideShowWait", "Filter"}));
}

// The second write reaches the existing line under a different spelling of both names. It changes
// only the value: the header stays "[Init]", the key keeps "StayInFront" and its second place, and
// no new line appears.
TEST(TIniFile, NamesIgnoreCaseAndKeepTheirSpellingAndPlace)
{
    ScratchFolder folder;
    TIniFile ini(folder / "Morvel.ini");
    for (const char* key : {"AutoSize", "StayInFront", "ZoomInToFit", "ZoomOutToFit"})
        ini.WriteBool("Init", key, false);
    ini.WriteBool("INIT", "stayinfront", true);
    EXPECT_TRUE(ini.ReadBool("init", "STAYINFRONT", false));
    EXPECT_TRUE(ini.ValueExists("iNiT", "StayInFront"));
    EXPECT_TRUE(ini.SectionExists("INIT"));
    EXPECT_EQ(ini.ReadSection("Init"),
              (std::vector<std::string>{"AutoSize", "StayInFront", "ZoomInToFit", "ZoomOutToFit"}));
    EXPECT_EQ(readFile(ini.FileName()), "[Init]\nAutoSize=0\nStayInFront=1\nZoomInToFit=0\nZoomOutToFit=0\n");
}

// Each value must come back exactly. The default "default" would reveal a missing key, so the
// empty value must be stored as present. Inner blanks, a lone leading quote, and quotes that do
// not enclose the whole value all survive.
TEST(TIniFile, ValuesRoundTripByteForByte)
{
    const char* values[] = {
        "10,20,810,620",                                // a window rectangle
        "q8Zf3+/L0aWnXq1TtM4Tc2Ezm0n1w0pAbl9PY8KmH6w=", // Base64 of a scrambled name
        "/home/user/Morvel/temp",
        "a=b;c[d](e)",        // separators inside a value are text
        "\xE9t\xE9 \xFF\x01", // 8-bit bytes
        "",                   // empty
        "middle  blanks",
        "\"unbalanced",
        "x'y'",
    };
    ScratchFolder folder;
    TIniFile ini(folder / "Morvel.ini");
    // Keys are named Key0 to Key8; n is reset so the read loop pairs each key with the value
    // written under it.
    int n = 0;
    for (const char* value : values)
        ini.WriteString("Init", "Key" + std::to_string(n++), value);
    n = 0;
    for (const char* value : values)
        EXPECT_EQ(ini.ReadString("Init", "Key" + std::to_string(n++), "default"), value);
}

// Parentheses are part of a key name, so NormPos(1024x768) and NormPos are separate keys. Lookup
// ignores case inside the parentheses too.
TEST(TIniFile, KeysWithParenthesesAndQuotedValues)
{
    ScratchFolder folder;
    TIniFile ini(folder / "Morvel.ini");
    ini.WriteString("TForm1", "NormPos(1024x768)", "1,2,3,4");
    ini.WriteString("TForm1", "NormPos", "5,6,7,8");
    EXPECT_EQ(ini.ReadString("TForm1", "NormPos(1024x768)", ""), "1,2,3,4");
    EXPECT_EQ(ini.ReadString("TForm1", "normpos(1024X768)", ""), "1,2,3,4");
    EXPECT_EQ(ini.ReadString("TForm1", "NormPos", ""), "5,6,7,8");
    EXPECT_EQ(ini.ReadString("TForm1", "NormPos(1280x1024)", "none"), "none");

    // The reader drops one pair of enclosing quotes and the blanks around a
    // value; a writer that wraps a quoted value in one more pair keeps it.
    ini.WriteString("TForm1", "Quoted", "\"\"say \"hi\"\"\"");
    // Trace: the stored text is ""say "hi""", and removing the outer pair of quotes leaves "say
    // "hi"".
    EXPECT_EQ(ini.ReadString("TForm1", "Quoted", ""), "\"say \"hi\"\"");
    ini.WriteString("TForm1", "Single", "'x'");
    // Single quotes count as an enclosing pair as well.
    EXPECT_EQ(ini.ReadString("TForm1", "Single", ""), "x");
    ini.WriteString("TForm1", "Blanks", "  y  ");
    // Outer blanks are trimmed on read, unlike the inner blanks kept in the round-trip test.
    EXPECT_EQ(ini.ReadString("TForm1", "Blanks", ""), "y");
}

// ReadInteger accepts a sign, outer blanks, and hex written as $ or 0x, with a minus sign before
// hex too. $FFFFFFFF gives -1 as a 32-bit pattern, but the decimal 2147483648 is out of range and
// gives the default. Any text that is not wholly a number also gives the default.
TEST(TIniFile, ReadIntegerAndBool)
{
    struct Case {
        const char* text;
        int expected; // default is 77
    };
    const Case cases[] = {
        {"42", 42},
        {"-7", -7},
        {"+5", 5},
        {" 12 ", 12},
        {"$1F", 31},
        {"0x10", 16},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"-2147483648", INT_MIN},
        {"2147483647", INT_MAX},
        {"2147483648", 77}, // out of range
        {"12a", 77},        // trailing text
        {"", 77},
        {"-", 77},
        {"0x", 77},
        {"yes", 77},
    };
    ScratchFolder folder;
    TIniFile ini(folder / "Morvel.ini");
    // Every case overwrites the same key before reading it, and the quoted text names the failing
    // case.
    for (const Case& c : cases) {
        ini.WriteString("Init", "Value", c.text);
        EXPECT_EQ(ini.ReadInteger("Init", "Value", 77), c.expected) << '"' << c.text << '"';
    }
    // Any nonzero integer reads as true. The default is the opposite of the expected result, so
    // falling back to the default would fail the check.
    for (const auto& [text, expected] : {std::pair{"0", false}, {"1", true}, {"2", true}, {"-1", true}}) {
        ini.WriteString("Init", "Flag", text);
        EXPECT_EQ(ini.ReadBool("Init", "Flag", !expected), expected) << text;
    }
    // Text that is not a number returns whichever default is passed, which is why both defaults
    // are tried.
    ini.WriteString("Init", "Flag", "yes");
    EXPECT_TRUE(ini.ReadBool("Init", "Flag", true)); // not a number: the default
    EXPECT_FALSE(ini.ReadBool("Init", "Flag", false));
}

// The file is written by hand with CR LF line ends, a comment, a stray line before any section,
// blanks around a key and its value, text after a header, an unclosed header, and no final line
// end.
TEST(TIniFile, KeepsWhatItDoesNotUnderstand)
{
    const std::string original = "; written by hand\r\n"
                                 "stray line before any section\r\n"
                                 "[Init]\r\n"
                                 "  AutoSize = 0  \r\n"
                                 "; a comment among the keys\r\n"
                                 "no equals sign here\r\n"
                                 "WorkDir=/data/temp\r\n"
                                 "\r\n"
                                 "[Other]  trailing text\r\n"
                                 "Key=value\r\n"
                                 "[Broken\r\n"
                                 "Last=line";
    ScratchFolder folder;
    TIniFile ini(folder / "Morvel.ini");
    writeFile(ini.FileName(), original);

    // "  AutoSize = 0  " reads as 0, so blanks around both the key and the value are trimmed.
    EXPECT_FALSE(ini.ReadBool("Init", "AutoSize", true));
    EXPECT_EQ(ini.ReadString("Other", "Key", ""), "value");
    EXPECT_EQ(ini.ReadString("Other", "Last", ""), "line"); // "[Broken" is no section header
    // Only key=value lines count as keys; the comment and the line without '=' are left out.
    EXPECT_EQ(ini.ReadSection("Init"), (std::vector<std::string>{"AutoSize", "WorkDir"}));

    ini.WriteBool("Init", "AutoSize", true); // changes its own line only
    ini.WriteInteger("Init", "Filter", 4);   // goes after the section's last line
    ini.WriteString("Other", "New", "n");    // after a last line without line end
    ini.WriteString("Added", "A", "1");      // a new section at the end
    // Added lines use the file's own CR LF. The rewritten AutoSize line loses its blanks, Filter
    // goes before the blank line that closes [Init], a line end is added after "Last=line" before
    // New, and the new section is preceded by a blank line.
    EXPECT_EQ(readFile(ini.FileName()), "; written by hand\r\n"
                                        "stray line before any section\r\n"
                                        "[Init]\r\n"
                                        "AutoSize=1\r\n"
                                        "; a comment among the keys\r\n"
                                        "no equals sign here\r\n"
                                        "WorkDir=/data/temp\r\n"
                                        "Filter=4\r\n"
                                        "\r\n"
                                        "[Other]  trailing text\r\n"
                                        "Key=value\r\n"
                                        "[Broken\r\n"
                                        "Last=line\r\n"
                                        "New=n\r\n"
                                        "\r\n"
                                        "[Added]\r\n"
                                        "A=1\r\n");
}

TEST(TIniFile, EraseSectionAndDeleteKey)
{
    ScratchFolder folder;
    TIniFile ini(folder / "Morvel.ini");
    // [A] and [a] are two separate sections in the file that the same name matches.
    writeFile(ini.FileName(), "[A]\nx=1\ny=2\n\n[B]\nz=3\n\n[a]\nw=4\n");
    // Both names are matched regardless of case. Afterwards [B] keeps its header but has no keys.
    ini.DeleteKey("b", "Z");
    EXPECT_FALSE(ini.ValueExists("B", "z"));
    EXPECT_FALSE(ini.SectionExists("B")); // a section without keys counts as absent
    ini.EraseSection("A");                // both spellings go
    EXPECT_FALSE(ini.SectionExists("A"));
    // Trace: z=3, [A] with x and y, and [a] with w are gone. The blank line that followed [A]'s
    // keys and the one after [B] stay, which leaves "\n[B]\n\n".
    EXPECT_EQ(readFile(ini.FileName()), "\n[B]\n\n");
    // Neither call throws, and the file stays byte for byte the same.
    ini.DeleteKey("Missing", "k"); // nothing to do
    ini.EraseSection("Missing");
    EXPECT_EQ(readFile(ini.FileName()), "\n[B]\n\n");
}

TEST(TIniFile, RefusesWhatCannotBeStored)
{
    ScratchFolder folder;
    TIniFile ini(folder / "Morvel.ini");
    ini.WriteString("Init", "Key", "kept");
    // One valid write first, so the file exists and its bytes can be compared at the end.
    const std::string before = readFile(ini.FileName());
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // Refused: a value holding CR or LF; a key that holds '=', is empty or all blanks, or starts
    // with ';' or '['; a section that holds ']' or is empty. Each one throws EIniFileException.
    const Case cases[] = {
        {"Init", "Key", "two\nlines"}, {"Init", "Key", "carriage\rreturn"}, {"Init", "a=b", "v"},  {"Init", "", "v"},
        {"Init", "  ", "v"},           {"Init", ";comment", "v"},           {"In]it", "Key", "v"}, {"", "Key", "v"},
        {"Init", "[x", "v"},
    };
    for (const Case& c : cases)
        EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EIniFileException) << c.section << "/" << c.key;
    // No refused write touches the file, not even partly.
    EXPECT_EQ(readFile(ini.FileName()), before);
}

TEST(TIniFile, ReplacesTheFileWholeByRename)
{
    ScratchFolder folder;
    TIniFile ini(folder / "Morvel.ini");
    ini.WriteString("Init", "Key", "old");
    // A mode other than the default, so the check below shows the mode is copied onto the new
    // file.
    ASSERT_EQ(chmod(ini.FileName().c_str(), 0640), 0);

    // A reader that opened the file before the write still reads the old
    // content whole: the new one came under a new inode by rename.
    const int before = open(ini.FileName().c_str(), O_RDONLY);
    ASSERT_GE(before, 0);
    ini.WriteString("Init", "Key", "new");
    char buffer[64] = {};
    const ssize_t got = read(before, buffer, sizeof buffer - 1);
    close(before);
    // The descriptor still refers to the old inode, so it reads the old text in full. A failed
    // read gives an empty string, which shows up as a mismatch.
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), "[Init]\nKey=old\n");
    EXPECT_EQ(readFile(ini.FileName()), "[Init]\nKey=new\n");

    struct stat info {};
    ASSERT_EQ(stat(ini.FileName().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);                                            // the mode survives
    EXPECT_EQ(folderEntries(folder.path()), (std::vector<std::string>{"Morvel.ini"})); // no temporary left
}

TEST(TIniFile, FailedWriteRaisesAndLeavesNoTrace)
{
    ScratchFolder folder;
    // The folder does not exist, so the write cannot create the file and throws.
    TIniFile missingFolder(folder / "absent/Morvel.ini");
    EXPECT_THROW(missingFolder.WriteString("Init", "Key", "v"), EIniFileException);

    // A name that cannot be read is not overwritten with only the new key.
    const std::string dir = folder / "dir.ini";
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    TIniFile notAFile(dir);
    EXPECT_THROW(notAFile.WriteString("Init", "Key", "v"), EIniFileException);
    // Reading the directory as a file gives the default.
    EXPECT_EQ(notAFile.ReadString("Init", "Key", "default"), "default");
    EXPECT_EQ(folderEntries(folder.path()), (std::vector<std::string>{"dir.ini"}));
}

// The user made it read-only to keep it as it is; the folder's write
// permission would let a rename replace it all the same.
TEST(TIniFile, AReadOnlyFileIsLeftAsItIs)
{
    // None of these modes lets the owner write, and 0000 also forbids reading. SCOPED_TRACE tags
    // any failure with the mode.
    for (const mode_t mode : {0444u, 0400u, 0000u}) {
        SCOPED_TRACE(mode);
        ScratchFolder folder;
        TIniFile ini(folder / "Morvel.ini");
        ini.WriteString("Init", "Key", "kept");
        EXPECT_FALSE(ini.ReadOnly());
        ASSERT_EQ(chmod(ini.FileName().c_str(), mode), 0);
        // ReadOnly reflects the file's current mode, not the mode it had when the object was made.
        EXPECT_TRUE(ini.ReadOnly());
        struct stat before {};
        ASSERT_EQ(stat(ini.FileName().c_str(), &before), 0);
        try {
            ini.WriteString("Init", "Key", "changed");
            ADD_FAILURE() << "written";
        } catch (const EIniFileException& e) {
            // The message names the file and adds the system error text with its number; 13 is
            // EACCES.
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + ini.FileName() + ": Permission denied [13]");
        }
        // DeleteKey is refused in the same way.
        EXPECT_THROW(ini.DeleteKey("Init", "Key"), EIniFileException);
        struct stat after {};
        ASSERT_EQ(stat(ini.FileName().c_str(), &after), 0);
        // An unchanged inode shows the file was not replaced by a rename.
        EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
        EXPECT_EQ(after.st_mode, before.st_mode);
        // Write permission is restored so readFile can read the file, which matters most in the
        // 0000 case.
        ASSERT_EQ(chmod(ini.FileName().c_str(), 0600), 0);
        EXPECT_EQ(readFile(ini.FileName()), "[Init]\nKey=kept\n");
        EXPECT_EQ(folderEntries(folder.path()), (std::vector<std::string>{"Morvel.ini"}));
    }
}

} // namespace
} // namespace morvel
