// The desktop's knowledge of encrypted files: the shared-mime-info file
// gives every encrypted name the program makes a type of its own, names no
// plain one, and the desktop file offers the program for that type.
#include "app/core/encrypted_names.h"
#include "tests/components/scratch_folder.h"

#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace morvel::test {
namespace {

const char* const kEncryptedType = "application/x-morvel-encrypted";

struct TMimeFile {
    std::vector<std::string> types;
    std::vector<std::string> globs;
    std::vector<std::string> caseSensitive; // the globs marked so
};

TMimeFile readMimeFile()
{
    TMimeFile mime;
    QFile file(QStringLiteral(MORVEL_DESKTOP_DIR "/morvel-encrypted.xml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"mime-type")
            mime.types.push_back(xml.attributes().value(QStringLiteral("type")).toString().toStdString());
        else if (xml.name() == u"glob") {
            mime.globs.push_back(xml.attributes().value(QStringLiteral("pattern")).toString().toStdString());
            if (xml.attributes().value(QStringLiteral("case-sensitive")) == u"true")
                mime.caseSensitive.push_back(mime.globs.back());
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return mime;
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The globs are all "*" and a suffix.
bool anyMatches(const std::vector<std::string>& globs, const std::string& name)
{
    return std::any_of(globs.begin(), globs.end(),
                       [&](const std::string& glob) { return name.ends_with(glob.substr(1)); });
}

TEST(DesktopFiles, EveryEncryptedNameHasTheTypeAndNoPlainNameHasIt)
{
    const TMimeFile mime = readMimeFile();
    EXPECT_EQ(mime.types, std::vector<std::string>{kEncryptedType});
    // As the program tells them: ".CPG" is an encrypted name as ".cpg" is,
    // "_MV" is none.
    EXPECT_EQ(mime.caseSensitive, std::vector<std::string>{"*_mv"});
    for (std::string_view extension : EncryptedExtensions())
        EXPECT_TRUE(contains(mime.globs, "*" + std::string(extension))) << extension;
    EXPECT_TRUE(contains(mime.globs, "*_mv"));
    // Each glob matches what the program encrypts to and takes as encrypted.
    for (const std::string& glob : mime.globs) {
        const std::string sample = "photo" + glob.substr(1);
        EXPECT_TRUE(IsEncryptedName(sample)) << glob;
        EXPECT_TRUE(IsEncryptedName(MapOutputName(MapOutputName(sample, "", false), "", true))) << glob;
        if (!contains(mime.caseSensitive, glob)) {
            EXPECT_TRUE(IsEncryptedName(QString::fromStdString(sample).toUpper().toStdString())) << glob;
        }
    }
    for (const char* plain : {"photo.jpg", "notes.txt", "page.html", "doc.pdf", "archive.zip", "README"}) {
        EXPECT_TRUE(anyMatches(mime.globs, MapOutputName(plain, "", true))) << plain;
        EXPECT_FALSE(anyMatches(mime.globs, plain)) << plain;
    }
}

TEST(DesktopFiles, TheDesktopFileOffersTheProgramForEncryptedFiles)
{
    const std::string desktop = readFile(MORVEL_DESKTOP_DIR "/morvel.desktop");
    const std::size_t at = desktop.find("\nMimeType=");
    ASSERT_NE(at, std::string::npos);
    const std::string types = desktop.substr(at + 10, desktop.find('\n', at + 1) - at - 10);
    EXPECT_NE((";" + types).find(";" + std::string(kEncryptedType) + ";"), std::string::npos) << types;
}

// The file is one the desktop's own tool takes, where the tool is there.
TEST(DesktopFiles, TheMimeDatabaseToolTakesTheFile)
{
    if (std::system("command -v update-mime-database >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no update-mime-database";
    ScratchFolder dir;
    std::filesystem::create_directories(dir / "mime/packages");
    std::filesystem::copy_file(MORVEL_DESKTOP_DIR "/morvel-encrypted.xml", dir / "mime/packages/morvel-encrypted.xml");
    ASSERT_EQ(std::system(("update-mime-database '" + dir / "mime" + "' 2>&1").c_str()), 0);
    const std::string globs = readFile(dir / "mime/globs2");
    EXPECT_NE(globs.find(std::string(kEncryptedType) + ":*.cpg"), std::string::npos) << globs;
    EXPECT_NE(globs.find(std::string(kEncryptedType) + ":*_mv"), std::string::npos) << globs;
}

} // namespace
} // namespace morvel::test
