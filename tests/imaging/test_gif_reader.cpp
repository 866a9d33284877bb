// Reading GIF files: the shared real files, the reader's tolerances and its
// errors on broken data.

#include "gif_builder.h"

#include <QFile>
#include <QPainter>
#include <QTextStream>
#include <gtest/gtest.h>

#include <random>

namespace morvel::gifcodec::test {
namespace {

// Hashes a byte run so that a frame's pixel data fits in one comparable value. Each byte is XORed
// in, then multiplied, with 64-bit wraparound. Empty input returns the starting constant.
uint64_t Fnv64(const uint8_t* data, size_t size)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// Returns the loop count of the first looping application extension found on any frame, in frame
// order. It returns -1 when there is none, which matches the value the data file uses for "no
// loop".
int LoopCount(TGIFPicture& picture)
{
    for (const auto& frame : picture.Images())
        for (const auto& extension : frame->Extensions())
            if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(extension.get()))
                return loop->Loops();
    return -1;
}

// Renders a picture in the same line format as the data file. The screen line holds size, global
// colour count and loops. Each frame line holds place, size, delay, disposal, the transparent
// index (or -1), the interlace flag and the pixel hash.
QString Describe(TGIFPicture& picture)
{
    QString out = QString("Screen = %1 %2 %3 %4\n")
                      .arg(picture.Width())
                      .arg(picture.Height())
                      .arg(picture.GlobalColorMap().Count())
                      .arg(LoopCount(picture));
    for (const auto& frame : picture.Images()) {
        const TGIFGraphicControlExtension* gce = frame->GraphicControlExtension();
        out += QString("Frame = %1 %2 %3 %4 %5 %6 %7 %8 %9\n")
                   .arg(frame->Left())
                   .arg(frame->Top())
                   .arg(frame->Width())
                   .arg(frame->Height())
                   .arg(gce ? gce->Delay() : 0)
                   .arg(gce ? gce->Disposal() : 0)
                   .arg(gce && gce->Transparent() ? gce->TransparentColorIndex() : -1)
                   .arg(frame->Interlaced() ? 1 : 0)
                   .arg(Fnv64(frame->Data(), frame->DataSize()), 16, 16, QChar('0'));
    }
    return out;
}

// File name -> expected description, from the data file.
std::vector<std::pair<QString, QString>> ExpectedFiles()
{
    // MORVEL_TEST_DATA is supplied by the build.
    QFile file(QStringLiteral(MORVEL_TEST_DATA "/gif_testdata.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::pair<QString, QString>> files;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // "File = " is 7 characters, so mid(7) is the name. Screen and Frame lines are appended to
        // the latest file, lines before the first file are dropped, and all other lines are
        // ignored.
        if (line.startsWith("File = "))
            files.emplace_back(line.mid(7), QString());
        else if ((line.startsWith("Screen = ") || line.startsWith("Frame = ")) && !files.empty())
            files.back().second += line + '\n';
    }
    return files;
}

TEST(GifReader, SharedFilesDecodeAsExpected)
{
    const auto files = ExpectedFiles();
    // The data file must list exactly 12 files, so a lost entry cannot pass silently.
    ASSERT_EQ(files.size(), 12u);
    for (const auto& [name, expected] : files) {
        SCOPED_TRACE(name.toStdString());
        Loaded loaded = LoadBytes(ReadFileBytes(SharedGif(name.toLatin1().constData())));
        ASSERT_EQ(loaded.error, "");
        // Every shared file must load without a single warning.
        EXPECT_TRUE(loaded.warnings.isEmpty()) << loaded.warnings.join("; ").toStdString();
        EXPECT_EQ(Describe(*loaded.picture).toStdString(), expected.toStdString());
    }
}

TEST(GifReader, InterlacedTwinDecodesToTheSamePixels)
{
    Loaded plain = LoadBytes(ReadFileBytes(SharedGif("treescap.gif")));
    Loaded interlaced = LoadBytes(ReadFileBytes(SharedGif("treescap-interlaced.gif")));
    ASSERT_EQ(plain.picture->Images().Count(), 1);
    ASSERT_EQ(interlaced.picture->Images().Count(), 1);
    TGIFSubImage* a = plain.picture->Images()[0];
    TGIFSubImage* b = interlaced.picture->Images()[0];
    EXPECT_FALSE(a->Interlaced());
    EXPECT_TRUE(b->Interlaced());
    // The reader stores pixels in display order, so the interlaced file's data must match the
    // plain file's byte for byte, and so must the composed bitmaps.
    ASSERT_EQ(a->DataSize(), b->DataSize());
    EXPECT_TRUE(std::equal(a->Data(), a->Data() + a->DataSize(), b->Data()));
    EXPECT_EQ(plain.picture->Bitmap(), interlaced.picture->Bitmap());
}

// ---- tolerances

const std::vector<uint8_t> kFour = {0, 1, 2, 3};

// The four indices fill the 2 by 2 frame row by row, so pixel (1,1) is 3.
TEST(GifReader, SignatureVariantsLoad)
{
    const QByteArray body = Frame(0, 0, 2, 2, kFour) + ";";
    // clang-format off
    const QByteArray cases[] = {
        Header(2, 2, 4),                       // plain
        Header(2, 2, 4, "gif89a"),             // lower case
        Header(2, 2, 4, "GIFxyz"),             // any version text
        "ABCD" + Header(2, 2, 4),              // four bytes of something else in front
    };
    // clang-format on
    for (const QByteArray& head : cases) {
        Loaded loaded = LoadBytes(head + body);
        EXPECT_EQ(loaded.error, "") << head.left(6).toStdString();
        ASSERT_EQ(loaded.picture->Images().Count(), 1);
        EXPECT_EQ(loaded.picture->Images()[0]->Pixel(1, 1), 3);
    }
    // Up to four foreign bytes before the signature are tolerated, but eight are not, and neither
    // is a stream of only two bytes.
    EXPECT_EQ(LoadBytes("ABCDEFGH" + Header(2, 2, 4) + body).error, "Invalid GIF signature");
    EXPECT_EQ(LoadBytes("GI").error, "Invalid GIF signature");
}

TEST(GifReader, FrameOfWidthZeroTakesTheScreenSize)
{
    // The image descriptor has left, top, width, height and flags all zero.
    QByteArray file = Header(3, 2, 4) + Bytes({',', 0, 0, 0, 0, 0, 0, 0, 0, 0});
    file += Encode({1, 2, 3, 1, 2, 3}, 3, 2, 2) + ";";
    Loaded loaded = LoadBytes(file);
    ASSERT_EQ(loaded.error, "");
    TGIFSubImage* frame = loaded.picture->Images()[0];
    // A zero-size frame takes the 3 by 2 screen size. Pixel (2,1) is the sixth index, 3, yet the
    // reader still warns that the frame exceeds the screen.
    EXPECT_EQ(frame->Width(), 3);
    EXPECT_EQ(frame->Height(), 2);
    EXPECT_EQ(frame->Pixel(2, 1), 3);
    EXPECT_EQ(loaded.warnings, QStringList{"Image exceeds Logical Screen size"});
}

TEST(GifReader, ZeroBytesBetweenFramesAreSkipped)
{
    // Stray zero bytes between blocks are skipped silently, and both frames load.
    const QByteArray file = Header(2, 2, 4) + Frame(0, 0, 2, 2, kFour) + QByteArray(5, '\0') +
                            Frame(0, 0, 2, 2, kFour) + QByteArray(2, '\0') + ";";
    Loaded loaded = LoadBytes(file);
    EXPECT_EQ(loaded.error, "");
    EXPECT_EQ(loaded.picture->Images().Count(), 2);
    EXPECT_TRUE(loaded.warnings.isEmpty());
}

TEST(GifReader, ZeroAfterExtensionsLeavesAnEmptyFrameWithItsExtensions)
{
    // A graphic control extension with delay 7 is followed by a zero byte where an image was due.
    const QByteArray file = Header(2, 2, 4) + GraphicControl(0, 7, 0) + Bytes({0}) + Frame(0, 0, 2, 2, kFour) + ";";
    Loaded loaded = LoadBytes(file);
    EXPECT_EQ(loaded.error, "");
    // The zero ends the first frame early. That frame stays empty but keeps its extension, and the
    // real image becomes the second frame.
    ASSERT_EQ(loaded.picture->Images().Count(), 2);
    TGIFSubImage* first = loaded.picture->Images()[0];
    EXPECT_TRUE(first->Empty());
    ASSERT_NE(first->GraphicControlExtension(), nullptr);
    EXPECT_EQ(first->GraphicControlExtension()->Delay(), 7);
    EXPECT_EQ(loaded.warnings, QStringList{"Invalid extension introducer"});
}

TEST(GifReader, CommentAfterTheLastImageIsKeptAndWrittenBack)
{
    const QByteArray file = Header(2, 2, 4) + Frame(0, 0, 2, 2, kFour) + Comment("made by hand") + ";";
    Loaded loaded = LoadBytes(file);
    ASSERT_EQ(loaded.error, "");
    // A comment with no image after it becomes an empty trailing frame, so the frame count is 2.
    ASSERT_EQ(loaded.picture->Images().Count(), 2);
    TGIFSubImage* last = loaded.picture->Images()[1];
    EXPECT_TRUE(last->Empty());
    auto* comment = dynamic_cast<TGIFCommentExtension*>(last->Extensions()[0]);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->Text(), QList<QByteArray>{"made by hand"});
    // Saving writes that empty frame back as just its comment, which reproduces the input exactly.
    EXPECT_EQ(SaveBytes(*loaded.picture), file);
}

TEST(GifReader, ApplicationBlocks)
{
    const QByteArray frame = Frame(0, 0, 2, 2, kFour) + ";";
    {
        SCOPED_TRACE("ANIMEXTS1.0 is a looping block and keeps its identifier");
        const QByteArray file = Header(2, 2, 4) + Looping("ANIMEXTS1.0", 5) + frame;
        Loaded loaded = LoadBytes(file);
        ASSERT_EQ(loaded.error, "");
        auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(loaded.picture->Images()[0]->Extensions()[0]);
        ASSERT_NE(loop, nullptr);
        // This identifier is read as a loop block, and writing it back keeps the identifier rather
        // than replacing it.
        EXPECT_EQ(loop->Loops(), 5);
        EXPECT_EQ(SaveBytes(*loaded.picture), file);
    }
    {
        SCOPED_TRACE("an unknown application keeps its sub-blocks");
        const QByteArray file = Header(2, 2, 4) + Application("XYZWVUTSRQP", Bytes({3, 1, 2, 3, 2, 9, 9, 0})) + frame;
        Loaded loaded = LoadBytes(file);
        ASSERT_EQ(loaded.error, "");
        auto* unknown = dynamic_cast<TGIFUnknownAppExtension*>(loaded.picture->Images()[0]->Extensions()[0]);
        ASSERT_NE(unknown, nullptr);
        // The sub-blocks of 3 and 2 bytes are both kept, and the zero terminator ends the list.
        EXPECT_EQ(unknown->Blocks().size(), 2u);
        EXPECT_EQ(SaveBytes(*loaded.picture), file);
    }
    {
        SCOPED_TRACE("a block larger than 11 is consumed whole");
        const QByteArray file = Header(2, 2, 4) + Application("NETSCAPE2.0+X", Bytes({3, 1, 4, 0, 0})) + frame;
        Loaded loaded = LoadBytes(file);
        ASSERT_EQ(loaded.error, "");
        ASSERT_EQ(loaded.picture->Images().Count(), 1);
        auto* unknown = dynamic_cast<TGIFUnknownAppExtension*>(loaded.picture->Images()[0]->Extensions()[0]);
        ASSERT_NE(unknown, nullptr);
        // A 13-byte identifier block is consumed whole. Only its first 11 bytes become the
        // identifier, and the following sub-block is read normally.
        EXPECT_EQ(unknown->Identifier(), QByteArray("NETSCAPE2.0"));
        EXPECT_EQ(unknown->Blocks().size(), 1u);
        EXPECT_TRUE(loaded.warnings.isEmpty());
    }
    {
        SCOPED_TRACE("a block of 10 takes the following size byte as eleventh identifier byte");
        const QByteArray file = Header(2, 2, 4) + Application("ABCDEFGHIJ", Bytes({2, 7, 7, 0})) + frame;
        Loaded loaded = LoadBytes(file);
        ASSERT_EQ(loaded.error, "");
        auto* unknown = dynamic_cast<TGIFUnknownAppExtension*>(loaded.picture->Images()[0]->Extensions()[0]);
        ASSERT_NE(unknown, nullptr);
        // A 10-byte identifier block borrows the next size byte, here 2, as its eleventh byte.
        EXPECT_EQ(unknown->Identifier(), QByteArray("ABCDEFGHIJ\x02"));
    }
}

// One load that must throw: a description for failure output, the bytes to load, and the exact
// expected message.
struct ErrorCase {
    const char* why;
    QByteArray file;
    const char* message;
};

TEST(GifReader, BrokenFilesFailWithTheirMessage)
{
    const QByteArray head = Header(2, 2, 4);
    const QByteArray frame = Frame(0, 0, 2, 2, kFour) + ";";
    // clang-format off
    const ErrorCase cases[] = {
        {"unknown extension label",         head + Bytes({'!', 0x02, 0}) + frame,                        "Unknown extension type"},
        {"application block size 5",        head + Application("ABCDE", Bytes({0})) + frame,             "Unsupported Application Extension block size"},
        {"loop sub-block too short",        head + Application("NETSCAPE2.0", Bytes({2, 1, 0, 0})) + frame, "Invalid GIF data"},
        {"buffer sub-block too short",      head + Application("NETSCAPE2.0", Bytes({4, 2, 0, 0, 0, 0})) + frame, "Invalid GIF data"},
        {"global table cut short",          head.left(20),                                              "Premature end of data"},
        {"descriptor cut short",            head + Bytes({',', 0, 0, 0}),                               "Premature end of data"},
        {"text block header cut short",     head + Bytes({'!', 0x01, 12, 0, 0}),                         "Premature end of data"},
        {"minimum code size 12",            head + Bytes({',', 0, 0, 0, 0, 2, 0, 2, 0, 0, 12, 1, 0, 0, ';'}), "Invalid GIF data"},
        {"frame claims 65535 x 65535",      head + Bytes({',', 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 0, ';'}), "Invalid image dimensions"},
    };
    // clang-format on
    for (const ErrorCase& c : cases) {
        // The file is copied so that QBuffer can open a non-const array.
        QByteArray copy = c.file;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(0);
        TGIFPicture picture;
        try {
            picture.LoadFromStream(buffer);
            ADD_FAILURE() << c.why << ": no error";
        } catch (const GIFException& error) {
            EXPECT_STREQ(error.what(), c.message) << c.why;
        }
        // After a failed load the stream must be back at its starting position, 0 here, whatever
        // point the failure reached.
        EXPECT_EQ(buffer.pos(), 0) << c.why << ": position not restored";
    }
}

// One load that must succeed despite damage: the description, the bytes, the exact warnings in
// order, and the number of frames that survive.
struct WarningCase {
    const char* why;
    QByteArray file;
    QStringList warnings;
    int frames;
};

TEST(GifReader, DamagedFilesLoadWithWarnings)
{
    const QByteArray head = Header(2, 2, 4);
    const QByteArray frame = Frame(0, 0, 2, 2, kFour);
    // clang-format off
    const WarningCase cases[] = {
        {"unknown block after a frame",  head + frame + Bytes({0x99}) + ";",   {"Unknown GIF block type", "Invalid Image trailer"}, 1},
        {"file ends after a frame",      head + frame,                         {"Premature end of data"}, 1},
        {"file ends in the image data",  head + frame.left(frame.size() - 3),  {"Premature end of data", "Premature end of data"}, 1},
        {"graphic control cut short",    head + Bytes({'!', 0xF9, 4, 1}),       {"Premature end of data", "Premature end of data"}, 1},
        {"trailer is something else",    head + frame + Bytes({0x3A}),           {"Unknown GIF block type", "Invalid Image trailer"}, 1},
    };
    // clang-format on
    for (const WarningCase& c : cases) {
        Loaded loaded = LoadBytes(c.file);
        EXPECT_EQ(loaded.error, "") << c.why;
        EXPECT_EQ(loaded.warnings, c.warnings) << c.why << ": " << loaded.warnings.join("; ").toStdString();
        EXPECT_EQ(loaded.picture->Images().Count(), c.frames) << c.why;
    }
}

TEST(GifReader, TruncatedDataKeepsTheTransparentFill)
{
    // Every index is i * 7 % 3, which falls in 0 to 2. Index 3 therefore appears only where the
    // reader fills pixels that were never decoded.
    std::vector<uint8_t> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7 % 3);
    const QByteArray frame = Frame(0, 0, 64, 64, pixels);
    // Only the first half of the frame bytes is kept, after a graphic control extension that makes
    // index 3 transparent.
    const QByteArray file = Header(64, 64, 4) + GraphicControl(1, 0, 3) + frame.left(frame.size() / 2);
    Loaded loaded = LoadBytes(file);
    ASSERT_EQ(loaded.error, "");
    TGIFSubImage* f = loaded.picture->Images()[0];
    EXPECT_EQ(f->Pixel(0, 0), pixels[0]);
    // The last pixel lies past the cut, so it holds the fill index 3, not a decoded value.
    EXPECT_EQ(f->Pixel(63, 63), 3);
    EXPECT_TRUE(loaded.warnings.contains("Premature end of data"));
}

TEST(GifReader, ZeroScreenDrawsWithoutDividingByZero)
{
    // The screen is 0 by 0 while the frames lie beyond it.
    const QByteArray file = Header(0, 0, 4) + Frame(1, 1, 2, 2, kFour) + Frame(0, 0, 2, 2, kFour) + ";";
    Loaded loaded = LoadBytes(file);
    ASSERT_EQ(loaded.error, "");
    QImage canvas(10, 10, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::red);
    QPainter painter(&canvas);
    // Async painting is turned off so that Draw runs synchronously in this test. Both the
    // picture's draw and a direct frame draw must return normally.
    loaded.picture->Settings().PaintOptions &= ~kPaintAsync;
    loaded.picture->Draw(painter, canvas.rect());
    loaded.picture->Images()[0]->Draw(painter, canvas.rect(), false, false);
    // A 0 by 0 screen gives a null composed bitmap.
    EXPECT_TRUE(loaded.picture->Bitmap().isNull());
}

// ---- hostile input: no crash, no hang, on every cut and on random damage

TEST(GifReader, EveryTruncationOfTheSharedFilesIsHandled)
{
    for (const auto& [name, expected] : ExpectedFiles()) {
        const QByteArray bytes = ReadFileBytes(SharedGif(name.toLatin1().constData()));
        // Some files carry padding after their trailer.
        QByteArray copy = bytes;
        QBuffer whole(&copy);
        whole.open(QIODevice::ReadOnly);
        // A full load first finds where the trailer ends, so any padding after it is not counted
        // as image data.
        TGIFPicture().LoadFromStream(whole);
        const qsizetype complete = whole.pos();
        // Roughly 400 cuts per file; for example, 10000 bytes gives a step of 25. Length 0 is
        // included.
        const qsizetype step = std::max<qsizetype>(1, complete / 400);
        for (qsizetype length = 0; length < complete; length += step) {
            // A cut file either fails or loads what it holds with a warning.
            Loaded loaded = LoadBytes(bytes.left(length));
            // A cut file must either throw or warn; it never loads silently.
            EXPECT_TRUE(!loaded.error.empty() || !loaded.warnings.isEmpty()) << name.toStdString() << " " << length;
            if (loaded.error.empty() && !loaded.picture->Empty())
                loaded.picture->Images()[0]->Bitmap();
        }
    }
}

TEST(GifReader, RandomDamageIsHandled)
{
    // A fixed seed makes the damage the same on every run.
    std::mt19937 random(42);
    for (const auto& [name, expected] : ExpectedFiles()) {
        const QByteArray bytes = ReadFileBytes(SharedGif(name.toLatin1().constData()));
        for (int round = 0; round < 40; ++round) {
            QByteArray damaged = bytes;
            // Each of the 40 rounds per file overwrites between 1 and 8 random bytes with random
            // values.
            const int flips = 1 + random() % 8;
            for (int i = 0; i < flips; ++i)
                damaged[random() % damaged.size()] = static_cast<char>(random());
            Loaded loaded = LoadBytes(damaged);
            if (loaded.error.empty()) {
                // Every frame of a picture that loads is decoded, so damage in any frame is
                // reached.
                for (const auto& frame : loaded.picture->Images())
                    frame->Bitmap();
            }
        }
    }
}

} // namespace
} // namespace morvel::gifcodec::test
