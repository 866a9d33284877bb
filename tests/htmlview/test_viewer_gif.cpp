/*
 * Tests the GIF decoder at two levels, using corpus files from shared test data and byte-exact
 * files built with GifBuilder. TGif parses a file into per-frame colour-index pixels and reports
 * each failure by throwing EGifError with a TGifError code. LoadGIFStream and LoadGIFFile build a
 * TViewerGif, which returns null on failure. TViewerGif composes the frames into one strip bitmap,
 * one screen-wide column per frame, with an optional transparency mask, and steps its animation
 * against the viewer clock. FakeClock takes over that clock so the timings are exact.
 */
#include "gif_builder.h"
#include "htmlview/images/mono_mask.h"
#include "htmlview/images/viewer_clock.h"
#include "htmlview/images/viewer_gif.h"
#include "htmlview/images/viewer_gif_error.h"
#include "htmlview/images/viewer_gif_parser.h"
#include "imaging/picture_limits.h"
#include "htmlview/widget/qt_canvas.h"
#include "tests/common/hostile_gifs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

using namespace morvel::htmlview;
using namespace morvel::htmlview::test;

namespace {

// Indices 0 red, 1 green, 2 blue, 3 white. Tests that pass 3 as GraphicControl's third argument
// expect pixels of index 3 to come out transparent.
const std::vector<QRgb> Colors4{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};

// An unreadable file yields an empty vector, which the callers assert against.
std::vector<uint8_t> ReadTestFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return std::vector<uint8_t>(data.begin(), data.end());
}

std::vector<uint8_t> SharedGif(const char* name)
{
    return ReadTestFile(QStringLiteral(MORVEL_SHARED_TESTDATA "/gif/") + QString::fromLatin1(name));
}

// Only EGifError is caught and turned into its code; any other exception leaves the test.
TGifError ParseError(const std::vector<uint8_t>& file)
{
    TGif gif;
    try {
        gif.LoadFromMemory(file.data(), file.size());
    } catch (const EGifError& error) {
        return error.Error();
    }
    return TGifError::None;
}

// The single-frame flag is dropped; tests that check it call LoadGIFStream directly.
std::unique_ptr<TViewerGif> Load(const std::vector<uint8_t>& file)
{
    bool single = false;
    return LoadGIFStream(file.data(), file.size(), single);
}

QRgb StripPixel(const TViewerGif& gif, int frame, int x, int y)
{
    // Frames sit side by side in the strip, and frame numbers start at 1. Example: frame 2, x 0 of
    // a 2-wide GIF reads strip column 2. The mask 0xFFFFFF drops the alpha byte.
    return gif.Strip().Bitmap.pixel((frame - 1) * gif.Width() + x, y) & 0xFFFFFF;
}

bool StripTransparent(const TViewerGif& gif, int frame, int x, int y)
{
    // An unmasked strip has no transparent pixel, so the mask is consulted only when IsMasked is
    // set.
    return gif.Strip().IsMasked && IsMaskTransparent(gif.Strip().TransparencyMask, (frame - 1) * gif.Width() + x, y);
}

FrameSpec Frame(int left, int top, int width, int height, std::vector<uint8_t> pixels)
{
    FrameSpec frame;
    frame.Left = left;
    frame.Top = top;
    frame.Width = width;
    frame.Height = height;
    frame.Pixels = std::move(pixels);
    return frame;
}

// Pixels stay empty and the frame carries raw codes, each paired with its bit width. This lets
// tests send streams an ordinary encoder would never produce.
FrameSpec CodedFrame(int width, int height, int minCodeSize, std::vector<LzwCode> codes)
{
    FrameSpec frame = Frame(0, 0, width, height, {});
    frame.MinCodeSize = minCodeSize;
    frame.Codes = std::move(codes);
    return frame;
}

// The clock lambda captures this, so a FakeClock must stay in place while installed. Its
// destructor installs an empty function.
class FakeClock {
public:
    FakeClock()
    {
        SetViewerClock([this] { return now_; });
    }
    ~FakeClock() { SetViewerClock({}); }
    void Set(uint32_t now) { now_ = now; }

private:
    // It starts at 1000, the same time Play sets first.
    uint32_t now_ = 1000;
};

struct CorpusCase {
    const char* Name;
    int Frames;
    int Width;
    int Height;
    // Iterations holds the expected loop count; per the table, 0 means looping for ever.
    int Iterations;
};

// clang-format off
const CorpusCase Corpus[] = {
    {"fire.gif",                33,  30,  60,    0},  // looping block with count 0: for ever
    {"gifgrid.gif",              1, 100, 100,    0},
    {"porsche.gif",              1, 320, 200,    0},  // bytes after the terminator
    {"sample_1.gif",             1,  10,  10,    0},
    {"sample_1_trans.gif",       1,  10,  10,    0},
    {"sample_2_animation.gif",   3,  11,  29,    0},
    {"solid2.gif",               1, 640, 400,    0},
    {"treescap-interlaced.gif",  1,  40,  40,    0},
    {"treescap.gif",             1,  40,  40,    0},
    {"wedge.gif",                1, 640, 350,    0},
    {"welcome2.gif",             6, 290,  48, 1000},
    {"x-trans.gif",              1, 100, 100,    0},
};
// clang-format on

} // namespace

TEST(ViewerGif, DecodesEveryCorpusFile)
{
    for (const CorpusCase& c : Corpus) {
        SCOPED_TRACE(c.Name);
        const std::vector<uint8_t> file = SharedGif(c.Name);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(ParseError(file), TGifError::None);
        bool single = false;
        const std::unique_ptr<TViewerGif> gif = LoadGIFStream(file.data(), file.size(), single);
        ASSERT_NE(gif, nullptr);
        EXPECT_EQ(gif->NumFrames(), c.Frames);
        // single is true exactly when the file has fewer than two frames.
        EXPECT_EQ(single, c.Frames < 2);
        EXPECT_EQ(gif->Animated(), c.Frames > 1);
        EXPECT_EQ(gif->Width(), c.Width);
        EXPECT_EQ(gif->Height(), c.Height);
        EXPECT_EQ(gif->NumIterations(), c.Iterations);
        // The strip holds one column per frame. Example: fire.gif has 33 frames 30 wide, so its
        // strip is 990 x 60.
        EXPECT_EQ(gif->Strip().Bitmap.size(), QSize(c.Width * c.Frames, c.Height));
    }
}

TEST(ViewerGif, FrameIndicesMatchTheKnownAnswers)
{
    QFile data(QStringLiteral(MORVEL_TEST_DATA "/viewer_gif_frames.txt"));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly | QIODevice::Text));
    QString file;
    int frame = -1;
    int checked = 0;
    while (!data.atEnd()) {
        // The data file is key = value lines. "File" and "Frame" set the current target, and each
        // "Md5" line checks that frame's index pixels. A line without '=' yields an empty value.
        const QString line = QString::fromLatin1(data.readLine()).trimmed();
        const QString value = line.section(QLatin1Char('='), 1).trimmed();
        if (line.startsWith(QLatin1String("File")))
            file = value;
        else if (line.startsWith(QLatin1String("Frame")))
            frame = value.toInt();
        else if (line.startsWith(QLatin1String("Md5"))) {
            SCOPED_TRACE(file.toStdString() + " frame " + std::to_string(frame));
            const std::vector<uint8_t> bytes = SharedGif(file.toLatin1().constData());
            TGif gif;
            gif.LoadFromMemory(bytes.data(), bytes.size());
            // This guards the frame index before Images is read.
            ASSERT_LT(size_t(frame), gif.Images.size());
            const std::vector<uint8_t>& pixels = gif.Images[size_t(frame)].Pixels;
            const QByteArray md5 = QCryptographicHash::hash(
                QByteArray(reinterpret_cast<const char*>(pixels.data()), qsizetype(pixels.size())),
                QCryptographicHash::Md5);
            EXPECT_EQ(md5.toHex().toStdString(), value.toStdString());
            ++checked;
        }
    }
    // The count makes a shortened data file fail instead of passing with fewer checks.
    EXPECT_EQ(checked, 51);
}

TEST(ViewerGif, DecodesTheDocumentationPictures)
{
    const QDir dir(QStringLiteral(MORVEL_SHARED_TESTDATA "/html/whatsinagif"));
    const QStringList names = dir.entryList({QStringLiteral("*.gif")}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const std::vector<uint8_t> file = ReadTestFile(dir.filePath(name));
        EXPECT_NE(Load(file), nullptr);
    }
}

TEST(ViewerGif, InterlacedTwinMatchesPlainPixelForPixel)
{
    const auto plain = Load(SharedGif("treescap.gif"));
    const auto interlaced = Load(SharedGif("treescap-interlaced.gif"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(interlaced, nullptr);
    // Equal strips show that deinterlacing puts every row where the plain file has it.
    EXPECT_EQ(plain->Strip().Bitmap, interlaced->Strip().Bitmap);
}

TEST(ViewerGif, SampleDecodesToItsPublishedIndexGrid)
{
    // The index stream of sample_1.gif as its documentation lists it;
    // colours: 0 white, 1 red, 2 blue.
    // clang-format off
    const char* rows[10] = {
        "1111122222", "1111122222", "1111122222", "1110000222", "1110000222",
        "2220000111", "2220000111", "2222211111", "2222211111", "2222211111",
    };
    // clang-format on
    const QRgb colors[3] = {0xFFFFFF, 0xFF0000, 0x0000FF};
    const auto gif = Load(SharedGif("sample_1.gif"));
    ASSERT_NE(gif, nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(StripPixel(*gif, 1, x, y), colors[rows[y][x] - '0']) << x << "," << y;
}

TEST(ViewerGif, FrameDelaysInMilliseconds)
{
    struct Case {
        int Hundredths;
        int Milliseconds;
    };
    // clang-format off
    const Case cases[] = {
        {0, 30},    // no delay counts as one hundredth
        {1, 30}, {2, 30}, {3, 30},  // at least 30 ms
        {5, 50},
        {100, 1000},
    };
    // clang-format on
    GifBuilder builder(1, 1, Colors4);
    for (const Case& c : cases)
        builder.GraphicControl(0, c.Hundredths).Frame(Frame(0, 0, 1, 1, {0}));
    builder.Frame(Frame(0, 0, 1, 1, {0})); // no graphic control
    const auto gif = Load(builder.Finish());
    ASSERT_NE(gif, nullptr);
    // The six delay cases plus the last frame, which has no graphic control, make seven frames.
    ASSERT_EQ(gif->NumFrames(), 7);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(gif->Frames()[i].Delay, cases[i].Milliseconds) << cases[i].Hundredths;
    EXPECT_EQ(gif->Frames()[6].Delay, 30);
}

TEST(ViewerGif, FrameRecordsOfTheCorpus)
{
    const auto gif = Load(SharedGif("sample_2_animation.gif"));
    ASSERT_NE(gif, nullptr);
    // Frames() counts from 0, while CurrentFrame counts from 1.
    const TgfFrame& second = gif->Frames()[1];
    EXPECT_EQ(second.Left, 2);
    EXPECT_EQ(second.Top, 11);
    EXPECT_EQ(second.Width, 7);
    EXPECT_EQ(second.Height, 16);
    EXPECT_EQ(second.Delay, 500);
    EXPECT_EQ(second.Disposal, 1);
}

namespace {

// The header callback runs before any frame, so its blocks precede the first image. Each frame is
// 1 x 1, with index 0, 1 or 2 and a delay of 10 hundredths (100 ms). One Play step therefore moves
// exactly one frame.
std::vector<uint8_t> ThreeFrames(const std::function<void(GifBuilder&)>& header)
{
    GifBuilder builder(1, 1, Colors4);
    header(builder);
    for (uint8_t i = 0; i < 3; ++i)
        builder.GraphicControl(0, 10).Frame(Frame(0, 0, 1, 1, {i}));
    return builder.Finish();
}

// Steps the animation 100 ms at a time and records the frame after each step.
std::vector<int> Play(TViewerGif& gif, FakeClock& clock, int steps)
{
    // The first entry is the frame shown before animating, so the result has steps + 1 entries.
    std::vector<int> shown{gif.CurrentFrame()};
    uint32_t now = 1000;
    clock.Set(now);
    gif.SetAnimate(true);
    for (int i = 0; i < steps; ++i) {
        now += 100;
        clock.Set(now);
        gif.StepAnimation();
        shown.push_back(gif.CurrentFrame());
    }
    return shown;
}

} // namespace

TEST(ViewerGif, LoopCountOfThreePlaysThreePassesAndStopsOnTheLastFrame)
{
    FakeClock clock;
    const auto gif = Load(ThreeFrames([](GifBuilder& b) { b.Netscape(3); }));
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->NumIterations(), 3);
    // The initial frame 1 and the first eight steps give three passes of 1, 2, 3. After the third
    // pass the animation stops, so steps nine and ten stay on 3.
    EXPECT_EQ(Play(*gif, clock, 10), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 3, 3}));
    EXPECT_FALSE(gif->Animate());
}

TEST(ViewerGif, WithoutLoopingBlockAnimatesForEver)
{
    struct Case {
        const char* Reason;
        std::function<void(GifBuilder&)> Header;
    };
    const Case cases[] = {
        {"no application block", [](GifBuilder&) {}},
        {"looping block with count 0", [](GifBuilder& b) { b.Netscape(0); }},
        {"ANIMEXTS1.0 is not a looping block",
         [](GifBuilder& b) {
             // This block carries the same sub-block bytes as a loop count under another
             // identifier. It must not be read as one.
             b.Application("ANIMEXTS", "1.0", {std::string{char(1), char(3), char(0)}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        FakeClock clock;
        const auto gif = Load(ThreeFrames(c.Header));
        ASSERT_NE(gif, nullptr);
        EXPECT_EQ(gif->NumIterations(), 0);
        const std::vector<int> shown = Play(*gif, clock, 30);
        EXPECT_EQ(shown[30], 1);
        EXPECT_TRUE(gif->Animate());
        // Thirty steps over three frames end back on frame 1 (30 mod 3 = 0). The pass counter
        // starts at 1 and completes ten passes, giving 11.
        EXPECT_EQ(gif->CurrentIteration(), 11);
    }
}

TEST(ViewerGif, StepWaitsForTheFrameDelay)
{
    FakeClock clock;
    const auto gif = Load(ThreeFrames([](GifBuilder&) {}));
    ASSERT_NE(gif, nullptr);
    clock.Set(5000);
    // SetAnimate takes the start time from the clock, here 5000, so the first step is due at 5100.
    gif->SetAnimate(true);
    EXPECT_EQ(gif->CurrentDelay(), 100);
    // At 99 ms the delay of 100 has not passed, so the frame stays.
    clock.Set(5099);
    gif->StepAnimation();
    EXPECT_EQ(gif->CurrentFrame(), 1);
    clock.Set(5100);
    gif->StepAnimation();
    EXPECT_EQ(gif->CurrentFrame(), 2);
    gif->SetAnimate(false);
    // With animation off, a step changes nothing, however late it comes.
    clock.Set(9000);
    gif->StepAnimation();
    EXPECT_EQ(gif->CurrentFrame(), 2);
}

TEST(ViewerGif, SetCurrentFrameWrapsOutOfRangeNumbers)
{
    const auto gif = Load(ThreeFrames([](GifBuilder&) {}));
    ASSERT_NE(gif, nullptr);
    struct Case {
        int Asked;
        int Shown;
    };
    // clang-format off
    const Case cases[] = {{2, 2}, {4, 1}, {3, 3}, {0, 3}, {-5, 3}, {1, 1}};
    // clang-format on
    for (const Case& c : cases) {
        gif->SetCurrentFrame(c.Asked);
        EXPECT_EQ(gif->CurrentFrame(), c.Shown) << c.Asked;
    }
}

TEST(ViewerGif, DisposalToBackgroundMakesTheAreaTransparentInTheNextColumn)
{
    struct Case {
        int Disposal;
        bool Transparent;
    };
    // clang-format off
    const Case cases[] = {
        {0, false},
        {1, false},
        {2, true},
        {3, false},  // treated like 0
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Disposal);
        GifBuilder builder(2, 1, Colors4);
        // The first frame covers both pixels (red, green) and declares index 3 transparent, so the
        // strip gets a mask. The second frame covers only x 1.
        builder.GraphicControl(c.Disposal, 10, 3).Frame(Frame(0, 0, 2, 1, {0, 1}));
        builder.GraphicControl(0, 10, 3).Frame(Frame(1, 0, 1, 1, {2}));
        const auto gif = Load(builder.Finish());
        ASSERT_NE(gif, nullptr);
        // The second column starts as a copy of the first. Disposal 2 changes only the mask of the
        // disposed area, not its colour.
        EXPECT_EQ(StripPixel(*gif, 2, 0, 0), 0xFF0000u); // copied from the first column
        EXPECT_EQ(StripTransparent(*gif, 2, 0, 0), c.Transparent);
        EXPECT_EQ(StripPixel(*gif, 2, 1, 0), 0x0000FFu);
        EXPECT_FALSE(StripTransparent(*gif, 2, 1, 0));
    }
}

TEST(ViewerGif, DisposalToBackgroundWithoutMask)
{
    GifBuilder builder(2, 1, Colors4);
    builder.GraphicControl(2, 10).Frame(Frame(0, 0, 2, 1, {0, 1}));
    builder.GraphicControl(2, 10).Frame(Frame(1, 0, 1, 1, {2}));
    const auto gif = Load(builder.Finish());
    ASSERT_NE(gif, nullptr);
    // No frame declares a transparent index, so there is no mask and disposal 2 cannot hide the
    // copied red.
    EXPECT_FALSE(gif->Strip().IsMasked);
    EXPECT_EQ(StripPixel(*gif, 2, 0, 0), 0xFF0000u);
    EXPECT_EQ(StripPixel(*gif, 2, 1, 0), 0x0000FFu);
}

TEST(ViewerGif, TransparentPixels)
{
    GifBuilder builder(2, 1, Colors4);
    builder.GraphicControl(1, 10, 3).Frame(Frame(0, 0, 2, 1, {3, 1}));
    builder.GraphicControl(1, 10, 1).Frame(Frame(0, 0, 2, 1, {2, 1}));
    const auto gif = Load(builder.Finish());
    ASSERT_NE(gif, nullptr);
    // A frame that declares a transparent index makes the whole picture report transparency.
    EXPECT_TRUE(gif->IsTransparent());
    // A transparent pixel of the first frame is black and masked.
    EXPECT_EQ(StripPixel(*gif, 1, 0, 0), 0x000000u);
    EXPECT_TRUE(StripTransparent(*gif, 1, 0, 0));
    EXPECT_EQ(StripPixel(*gif, 1, 1, 0), 0x00FF00u);
    // A later frame's opaque pixel clears the mask; its transparent pixel
    // leaves what the column held.
    EXPECT_EQ(StripPixel(*gif, 2, 0, 0), 0x0000FFu);
    EXPECT_FALSE(StripTransparent(*gif, 2, 0, 0));
    EXPECT_EQ(StripPixel(*gif, 2, 1, 0), 0x00FF00u);
    EXPECT_FALSE(StripTransparent(*gif, 2, 1, 0));
}

TEST(ViewerGif, UnknownExtensionFailsTheWholeFile)
{
    GifBuilder builder(1, 1, Colors4);
    // 0x21 opens an extension, and 0xF8 is not a label the parser knows. The message shows that
    // label as four hex digits.
    builder.Raw({0x21, 0xF8, 0}).Frame(Frame(0, 0, 1, 1, {0}));
    const std::vector<uint8_t> file = builder.Finish();
    TGif gif;
    try {
        gif.LoadFromMemory(file.data(), file.size());
        FAIL() << "no error";
    } catch (const EGifError& error) {
        EXPECT_EQ(error.Error(), TGifError::UnknownExtension);
        EXPECT_STREQ(error.what(), "TGif: unknown extension: 00F8");
    }
    // The viewer loader turns the same error into a null result.
    EXPECT_EQ(Load(file), nullptr);
}

TEST(ViewerGif, BlockErrors)
{
    // The builder is taken by value. Each raw header gets a 1 x 1 frame after it, so only the
    // header under test is at fault.
    const auto withFrame = [](GifBuilder builder) { return builder.Frame(Frame(0, 0, 1, 1, {0})).Finish(); };
    struct Case {
        const char* Reason;
        std::vector<uint8_t> File;
        TGifError Error;
    };
    // The fourth GifBuilder argument replaces the signature, and Finish(false) leaves out the
    // terminator. A zero byte after an image ends parsing without error. A 65535 x 65535 screen is
    // past the picture limit even with a 1 x 1 frame.
    const Case cases[] = {
        {"signature", GifBuilder(1, 1, Colors4, "GIF90a").Frame(Frame(0, 0, 1, 1, {0})).Finish(),
         TGifError::InvalidSignature},
        {"lower-case signature is accepted", GifBuilder(1, 1, Colors4, "gif89a").Frame(Frame(0, 0, 1, 1, {0})).Finish(),
         TGifError::None},
        {"no colour table", GifBuilder(1, 1, {}).Frame(Frame(0, 0, 1, 1, {0})).Finish(), TGifError::NoColorTable},
        {"unknown block", withFrame(GifBuilder(1, 1, Colors4).Raw({'x'})), TGifError::UnknownOperationCode},
        {"graphic control size", withFrame(GifBuilder(1, 1, Colors4).Raw({0x21, 0xF9, 5, 0, 0, 0, 0, 0, 0})),
         TGifError::InvalidExtensionBlockSize},
        {"graphic control terminator", withFrame(GifBuilder(1, 1, Colors4).Raw({0x21, 0xF9, 4, 0, 0, 0, 0, 7})),
         TGifError::InvalidExtensionTerminator},
        {"application size", withFrame(GifBuilder(1, 1, Colors4).Raw({0x21, 0xFF, 10})),
         TGifError::InvalidExtensionBlockSize},
        {"plain text size", withFrame(GifBuilder(1, 1, Colors4).Raw({0x21, 0x01, 11})),
         TGifError::InvalidExtensionBlockSize},
        {"no terminator", GifBuilder(1, 1, Colors4).Frame(Frame(0, 0, 1, 1, {0})).Finish(false),
         TGifError::NoTerminator},
        {"no image", GifBuilder(1, 1, Colors4).Finish(), TGifError::NoImageDescription},
        {"zero byte ends the file", GifBuilder(1, 1, Colors4).Frame(Frame(0, 0, 1, 1, {0})).Raw({0, 'x'}).Finish(false),
         TGifError::None},
        {"screen too large", GifBuilder(65535, 65535, Colors4).Frame(Frame(0, 0, 1, 1, {0})).Finish(),
         TGifError::ValueOutOfRange},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseError(c.File), c.Error) << c.Reason;
}

TEST(ViewerGif, BrokenCommentAfterAnImageEndsTheFile)
{
    GifBuilder builder(1, 1, Colors4);
    builder.Frame(Frame(0, 0, 1, 1, {1})).Raw({0x21, 0xFE, 10, 'a'});
    // A comment cut short after an image ends the file, and the decoded image is kept.
    EXPECT_EQ(ParseError(builder.Finish(false)), TGifError::None);
    GifBuilder before(1, 1, Colors4);
    before.Raw({0x21, 0xFE, 10, 'a'});
    // The same broken comment before any image is reported as an early end of file.
    EXPECT_EQ(ParseError(before.Finish(false)), TGifError::UnexpectedEndOfFile);
}

TEST(ViewerGif, TooManyFramesForTheScreenAreRejectedBeforeAllocating)
{
    GifBuilder builder(4096, 4096, Colors4);
    // The limit counts screen area times frame count, since the strip holds one screen column per
    // frame. This many 1 x 1 frames pass it on their count alone.
    const int pastTheLimit = int(morvel::MaxPagePicturePixels / (4096 * 4096)) + 1;
    for (int i = 0; i < pastTheLimit; ++i)
        builder.Frame(Frame(0, 0, 1, 1, {0}));
    EXPECT_EQ(ParseError(builder.Finish()), TGifError::ValueOutOfRange);
}

TEST(ViewerGif, ScreenAndFramesShareThePictureLimit)
{
    // A screen of exactly the limit with one frame parses; one more column,
    // or a second frame, is past it.
    const int height = 4096;
    // Integer division keeps width * 4096 at or below the limit, while width + 1 columns pass it.
    const int width = int(morvel::MaxPagePicturePixels / height);
    EXPECT_EQ(ParseError(GifBuilder(width, height, Colors4).Frame(Frame(0, 0, 1, 1, {0})).Finish()), TGifError::None);
    EXPECT_EQ(ParseError(GifBuilder(width + 1, height, Colors4).Frame(Frame(0, 0, 1, 1, {0})).Finish()),
              TGifError::ValueOutOfRange);
    GifBuilder twoFrames(width, height, Colors4);
    twoFrames.Frame(Frame(0, 0, 1, 1, {0})).Frame(Frame(0, 0, 1, 1, {0}));
    EXPECT_EQ(ParseError(twoFrames.Finish()), TGifError::ValueOutOfRange);
}

// Files of a few bytes that claim more than any memory: refused before their
// pixels or strip are made.
TEST(ViewerGif, DeclaredSizesPastTheLimitAreRefused)
{
    // Each entry names its file and the reason it must be refused.
    for (const morvel::test::THostileGif& gif : morvel::test::kHostileGifs) {
        const QByteArray bytes = morvel::test::ReadHostileGif(gif);
        ASSERT_FALSE(bytes.isEmpty()) << gif.file;
        EXPECT_EQ(ParseError(std::vector<uint8_t>(bytes.begin(), bytes.end())), TGifError::ValueOutOfRange) << gif.why;
    }
}

TEST(ViewerGif, LzwCodeStreams)
{
    // Minimum code size 2: clear 4, end 5, first free 6, width 3.
    struct Case {
        const char* Reason;
        int MinCodeSize;
        std::vector<LzwCode> Codes;
        TGifError Error;
        std::vector<uint8_t> Pixels; // of a 3 x 1 frame
    };
    // In "code equal to next free", code 1 gives "1". Code 6, not yet in the table, is read as the
    // previous string plus its first index, "1 1", giving 1, 1, 1. Where the data ends early, the
    // rest of the frame is 0. Extra output past the frame's three pixels is dropped.
    const Case cases[] = {
        {"plain", 2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 3}}, TGifError::None, {1, 2, 3}},
        {"no leading clear code", 2, {{1, 3}, {2, 3}, {5, 3}}, TGifError::InvalidLzwData, {}},
        {"first code 0 without clear code", 2, {{0, 3}, {5, 3}}, TGifError::InvalidLzwData, {}},
        {"leading end code: all zero", 2, {{5, 3}}, TGifError::None, {0, 0, 0}},
        {"clear then end", 2, {{4, 3}, {5, 3}}, TGifError::InvalidLzwData, {}},
        {"repeated clear codes are skipped", 2, {{4, 3}, {4, 3}, {4, 3}, {2, 3}, {5, 3}}, TGifError::None, {2, 0, 0}},
        {"first code not yet known counts 0", 2, {{4, 3}, {7, 3}, {1, 3}, {5, 3}}, TGifError::None, {0, 1, 0}},
        {"code equal to next free", 2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, TGifError::None, {1, 1, 1}},
        {"code past next free", 2, {{4, 3}, {1, 3}, {7, 3}}, TGifError::InvalidLzwData, {}},
        {"data runs short: zeros", 2, {{4, 3}, {2, 3}}, TGifError::None, {2, 0, 0}},
        {"minimum code size 1", 1, {{2, 2}, {1, 2}, {3, 2}}, TGifError::InvalidLzwCodeSize, {}},
        {"minimum code size 12", 12, {{4096, 13}, {4097, 13}}, TGifError::InvalidLzwCodeSize, {}},
        {"more pixels than the frame: dropped",
         2,
         {{4, 3}, {1, 3}, {1, 3}, {1, 3}, {2, 3}, {2, 3}, {5, 3}},
         TGifError::None,
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        GifBuilder builder(3, 1, Colors4);
        const std::vector<uint8_t> file = builder.Frame(CodedFrame(3, 1, c.MinCodeSize, c.Codes)).Finish();
        TGif gif;
        TGifError error = TGifError::None;
        try {
            gif.LoadFromMemory(file.data(), file.size());
        } catch (const EGifError& e) {
            error = e.Error();
        }
        EXPECT_EQ(error, c.Error);
        // Pixels are compared only when both sides expect success, so a wrong error is not also
        // reported as wrong pixels.
        if (error == TGifError::None && c.Error == TGifError::None) {
            EXPECT_EQ(gif.Images.at(0).Pixels, c.Pixels);
        }
    }
}

TEST(ViewerGif, CodeWidthGrowsWithTheTable)
{
    // 1 x 6 frame: after clear, codes 1, 1 (adds 6 = "1 1"), 6 (adds 7 =
    // "1 1 1"): next free reaches 8 and the width grows to 4 bits.
    const std::vector<LzwCode> codes{{4, 3}, {1, 3}, {1, 3}, {6, 3}, {2, 4}, {5, 4}};
    GifBuilder builder(6, 1, Colors4);
    const std::vector<uint8_t> file = builder.Frame(CodedFrame(6, 1, 2, codes)).Finish();
    TGif gif;
    gif.LoadFromMemory(file.data(), file.size());
    EXPECT_EQ(gif.Images.at(0).Pixels, (std::vector<uint8_t>{1, 1, 1, 1, 2, 0}));
}

TEST(ViewerGif, InterlacedFrameOfThreeRowsFillsRowsZeroTwoOne)
{
    FrameSpec frame = Frame(0, 0, 1, 3, {1, 2, 3});
    frame.Interlaced = true;
    TGif gif;
    const std::vector<uint8_t> file = GifBuilder(1, 3, Colors4).Frame(frame).Finish();
    gif.LoadFromMemory(file.data(), file.size());
    // Interlaced rows arrive in four passes: rows 0, 8, …; then 4, 12, …; then 2, 6, …; then odd
    // rows. Three rows take data rows to 0, 2, 1, so {1, 2, 3} is stored as {1, 3, 2}.
    EXPECT_EQ(gif.Images.at(0).Pixels, (std::vector<uint8_t>{1, 3, 2}));
}

TEST(ViewerGif, InterlacedDataPastTheFourthPassStartsAgainAtRowZero)
{
    FrameSpec frame = Frame(0, 0, 1, 2, {1, 2, 3});
    frame.Interlaced = true;
    TGif gif;
    const std::vector<uint8_t> file = GifBuilder(1, 2, Colors4).Frame(frame).Finish();
    gif.LoadFromMemory(file.data(), file.size());
    // Two rows are filled by passes one and four. The third value starts again at row 0 and
    // overwrites the 1.
    EXPECT_EQ(gif.Images.at(0).Pixels, (std::vector<uint8_t>{3, 2}));
}

TEST(ViewerGif, FramesAreClippedToTheLogicalScreen)
{
    std::vector<QRgb> colors16;
    for (int i = 0; i < 16; ++i)
        colors16.push_back(qRgb(i * 16, 0, 0));
    FrameSpec inside = Frame(1, 1, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // A minimum code size of 4 gives codes for all 16 palette entries.
    inside.MinCodeSize = 4;
    FrameSpec outside = Frame(5, 0, 2, 2, {1, 1, 1, 1});
    outside.MinCodeSize = 4;
    const auto gif = Load(GifBuilder(2, 2, colors16).Frame(inside).Frame(outside).Finish());
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->Frames()[0].Width, 1);
    EXPECT_EQ(gif->Frames()[0].Height, 1);
    EXPECT_EQ(gif->Frames()[1].Width, 0);
    // The frame at (1, 1) is cut to 1 x 1 and keeps its first index, 1, which is qRgb(16, 0, 0).
    // The frame at x 5 lies wholly outside, so its width is 0. Screen pixel (0, 0) is never drawn
    // and stays black.
    EXPECT_EQ(StripPixel(*gif, 1, 1, 1), qRgb(16, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(StripPixel(*gif, 1, 0, 0), 0u);
    EXPECT_EQ(StripPixel(*gif, 2, 1, 1), qRgb(16, 0, 0) & 0xFFFFFF); // the next column is a copy
}

TEST(ViewerGif, TruncatedAndCorruptFilesFailCleanly)
{
    for (const char* name : {"sample_2_animation.gif", "x-trans.gif", "treescap-interlaced.gif"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> file = SharedGif(name);
        // Every proper prefix is tried, from empty up to one byte short of the file.
        for (size_t length = 0; length < file.size(); ++length) {
            const std::vector<uint8_t> prefix(file.begin(), file.begin() + long(length));
            // Without its terminator no file is complete.
            EXPECT_EQ(Load(prefix), nullptr) << length;
        }
        // Each byte in turn is set to 0x00, 0xFF and its value XOR 0x55. The results are ignored;
        // only the load's return matters.
        for (size_t i = 0; i < file.size(); ++i)
            for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(file[i] ^ 0x55)}) {
                std::vector<uint8_t> corrupt = file;
                corrupt[i] = value;
                Load(corrupt); // must neither crash nor hang
            }
    }
}

TEST(ViewerGif, CopiesShareTheStripAndAnimateOnTheirOwn)
{
    FakeClock clock;
    auto source = Load(SharedGif("sample_2_animation.gif"));
    ASSERT_NE(source, nullptr);
    source->SetCurrentFrame(3);
    source->SetAnimate(true);
    TViewerGif copy(*source);
    EXPECT_TRUE(copy.IsCopy());
    EXPECT_EQ(&copy.Strip(), &source->Strip());
    // A copy starts at frame 1 and pass 1, whatever frame and pass the source is on.
    EXPECT_EQ(copy.CurrentFrame(), 1);
    EXPECT_EQ(copy.CurrentIteration(), 1);
    EXPECT_EQ(copy.NumFrames(), 3);
    copy.SetCurrentFrame(2);
    // Frame changes on the copy leave the source untouched.
    EXPECT_EQ(source->CurrentFrame(), 3);
    source.reset();
    QImage target(11, 29, QImage::Format_RGB32);
    QPainter painter(&target);
    TQtCanvas qtCanvas(painter);
    copy.DrawFrame(qtCanvas, 0, 0, 11, 29); // the strip outlives its first owner
}

TEST(ViewerGif, FirstFrameAsBitmapAndMask)
{
    const auto opaque = Load(SharedGif("sample_2_animation.gif"));
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(opaque->FirstFrameBitmap().size(), QSize(11, 29));
    // A GIF with no transparent index gives no mask.
    EXPECT_EQ(opaque->FirstFrameMask(), nullptr);

    const auto transparent = Load(SharedGif("sample_1_trans.gif"));
    ASSERT_NE(transparent, nullptr);
    const QImage* mask = transparent->FirstFrameMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(transparent->FirstFrameBitmap().size(), QSize(10, 10));
    // Index 0 (the centre square) is the transparent one.
    EXPECT_TRUE(IsMaskTransparent(*mask, 4, 4));
    // Centre pixel (4, 4) is masked, while corner (0, 0) is red and opaque.
    EXPECT_FALSE(IsMaskTransparent(*mask, 0, 0));
    EXPECT_EQ(transparent->FirstFrameBitmap().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
}

TEST(ViewerGif, DrawFrameStretchesTheCurrentColumnThroughTheMask)
{
    GifBuilder builder(2, 1, Colors4);
    builder.GraphicControl(1, 10, 3).Frame(Frame(0, 0, 2, 1, {0, 3}));
    builder.GraphicControl(1, 10, 3).Frame(Frame(0, 0, 2, 1, {2, 1}));
    const auto gif = Load(builder.Finish());
    ASSERT_NE(gif, nullptr);
    QImage target(4, 2, QImage::Format_RGB32);
    target.fill(qRgb(9, 9, 9));
    {
        QPainter painter(&target);
        TQtCanvas qtCanvas(painter);
        // The 2 x 1 column is stretched to 4 x 2, each source pixel covering a 2 x 2 block. Pixels
        // of index 3 leave the target's fill.
        gif->DrawFrame(qtCanvas, 0, 0, 4, 2);
    }
    EXPECT_EQ(target.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(target.pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(target.pixel(3, 1) & 0xFFFFFF, 0x090909u); // transparent: unchanged
    // The target rectangle of the last draw is recorded.
    EXPECT_EQ(gif->LastDrawnRect(), QRect(0, 0, 4, 2));
    gif->SetCurrentFrame(2);
    {
        QPainter painter(&target);
        TQtCanvas qtCanvas(painter);
        gif->DrawFrame(qtCanvas, 0, 0, 4, 2);
    }
    EXPECT_EQ(target.pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(target.pixel(3, 0) & 0xFFFFFF, 0x00FF00u);
    // An invisible GIF draws nothing, so the refilled target stays grey.
    gif->Visible = false;
    target.fill(qRgb(9, 9, 9));
    {
        QPainter painter(&target);
        TQtCanvas qtCanvas(painter);
        gif->DrawFrame(qtCanvas, 0, 0, 4, 2);
    }
    EXPECT_EQ(target.pixel(0, 0) & 0xFFFFFF, 0x090909u);
}

TEST(ViewerGif, LoadGifFileAndMemoryStream)
{
    bool single = false;
    EXPECT_NE(LoadGIFFile(QStringLiteral(MORVEL_SHARED_TESTDATA "/gif/welcome2.gif"), single), nullptr);
    EXPECT_FALSE(single);
    // A missing file gives null.
    EXPECT_EQ(LoadGIFFile(QStringLiteral(MORVEL_SHARED_TESTDATA "/gif/missing.gif"), single), nullptr);
    const std::vector<uint8_t> file = SharedGif("sample_1.gif");
    const TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
    EXPECT_NE(LoadGIFStream(stream, single), nullptr);
    // sample_1.gif has one frame, so single is set; an empty stream gives null.
    EXPECT_TRUE(single);
    EXPECT_EQ(LoadGIFStream(TMemoryStream(), single), nullptr);
}
