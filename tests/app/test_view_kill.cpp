// The real program killed (SIGKILL) at fixed moments while it views an
// encrypted picture, text and page with encrypted pictures: no plain byte of
// them may be found afterwards in the program folder, the work folder, the
// source folder or the temporary folder, also not after the next start.

#include "tests/app/instance_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <unistd.h>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// Unique to this run, so nothing else on the machine holds it.
std::string makeMarker()
{
    return "MARKER-" + std::to_string(::getpid()) + "-" + std::to_string(QRandomGenerator::global()->generate64());
}

// A JPEG of noise (large, slow to decode) with the marker after its end.
std::string noisyJpeg(int side, const std::string& marker)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, QRandomGenerator::global()->generate() | 0xFF000000u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes.toStdString() + marker;
}

class ViewKill : public Instances {
protected:
    std::string marker = makeMarker();

    // Encrypts Plain as files/Name's encrypted name; the plain bytes never
    // touch the folders the test searches.
    void encryptInto(const std::string& name, const std::string& plain)
    {
        const std::string original = dir / ("originals/" + name);
        writeFile(original, plain);
        libraryCoding(original, dir / ("files/" + encryptedName(name)));
    }

    static std::string encryptedName(const std::string& name)
    {
        const std::string ext = name.substr(name.rfind('.'));
        const std::string coded = ext == ".jpg" ? ".cpg" : ext == ".txt" ? ".cxt" : ".chtm";
        return name.substr(0, name.size() - ext.size()) + coded;
    }

    // Every file under the scratch folder (program, work, source, runtime
    // and temporary folders) whose bytes hold the marker.
    std::vector<std::string> filesWithMarker() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            if (entry.is_regular_file() && readFile(entry.path().string()).find(marker) != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }
};

TEST_F(ViewKill, NoPlainByteSurvivesAKillWhileViewing)
{
    writeSettings(0);
    fs::create_directories(dir / "originals");
    encryptInto("photo.jpg", noisyJpeg(400, marker));
    encryptInto("letter.txt", "Dear friend,\n" + marker + "\nthe words nobody else may read.\n");
    std::string page = "<title>Album</title><p>" + marker + "</p>";
    for (int i = 1; i <= 6; ++i) {
        const std::string picture = "p" + std::to_string(i) + ".jpg";
        encryptInto(picture, noisyJpeg(700, marker));
        page += "<img src=\"" + picture + "\">";
    }
    encryptInto("album.htm", page);
    fs::remove_all(dir / "originals");
    ASSERT_TRUE(filesWithMarker().empty());

    // The password as an earlier instance left it in the shared block.
    QWidget owner;
    std::unique_ptr<TShareMap> map = publishPassword(owner);

    struct ViewedCase {
        const char* file;
        const char* pane;
    };
    const std::vector<ViewedCase> viewed = {{"photo.cpg", "picture"}, {"letter.cxt", "text"}, {"album.chtm", "html"}};
    for (const ViewedCase& c : viewed) {
        const QString file = QString::fromStdString(dir / (std::string("files/") + c.file));
        // The view really happens: a start that is not killed shows the file.
        auto shown = start({file}, {"MORVEL_EXIT_AFTER_START"});
        EXPECT_EQ(shown->WaitForExit(), 0) << c.file;
        EXPECT_NE(shown->Output().find(std::string("pane=") + c.pane), std::string::npos) << shown->Output();

        // From the start through decryption, the page's picture loading and
        // the file on show.
        for (const int delayMs : {0, 40, 120, 250, 400, 700, 1200}) {
            auto victim = start({file});
            QThread::msleep(static_cast<unsigned long>(delayMs));
            victim->Signal(SIGKILL);
            EXPECT_EQ(victim->WaitForExit(), -1) << c.file << " ended before the kill at " << delayMs << " ms";
            EXPECT_EQ(filesWithMarker(), std::vector<std::string>{}) << c.file << " killed at " << delayMs << " ms";
        }
    }

    auto next = start({}, {"MORVEL_EXIT_AFTER_START"});
    EXPECT_EQ(next->WaitForExit(), 0);
    EXPECT_EQ(filesWithMarker(), std::vector<std::string>{});
    const std::string work = dir / ("prog/temp/morvel-" + std::to_string(::geteuid()));
    ASSERT_TRUE(fs::is_directory(work));
    EXPECT_TRUE(fs::is_empty(work));
}

} // namespace
} // namespace morvel::test
