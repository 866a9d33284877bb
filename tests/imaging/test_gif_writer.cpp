// Writing GIF files: byte-exact output, version and flag rules, round trips.

#include "gif_builder.h"

#include <gtest/gtest.h>

namespace morvel::gifcodec::test {
namespace {

// One pixel of index 1 over a black-and-white global table.
std::unique_ptr<TGIFPicture> OnePixel()
{
    // Entry 0 is black and entry 1 is white, so the single pixel is white. The frame is built with
    // a pointer to the picture and handed over through AddFrame's unique_ptr, so the picture owns
    // it once it is added.
    auto picture = std::make_unique<TGIFPicture>();
    picture->GlobalColorMap().AppendColor(qRgb(0, 0, 0));
    picture->GlobalColorMap().AppendColor(qRgb(255, 255, 255));
    auto frame = std::make_unique<TGIFSubImage>(picture.get());
    frame->SetBoundsRect(QRect(0, 0, 1, 1));
    frame->SetPixel(0, 0, 1);
    picture->AddFrame(std::move(frame));
    return picture;
}

TEST(GifWriter, OnePixelPictureIsByteExact)
{
    // Derived by hand from the GIF89a document:
    //   "GIF87a"                      no block needs 89a
    //   01 00 01 00                   logical screen 1 x 1
    //   80                            global table, resolution 0, 2 entries
    //   00 00                         background index, aspect
    //   00 00 00 ff ff ff             the table
    //   2c 0000 0000 0100 0100 00     image descriptor, no local table
    //   02                            minimum code size (never 1)
    //   02 4c 01                      clear 100, 1 = 001, end 101 at 3 bits
    //   00                            block terminator
    //   3b                            trailer
    auto picture = OnePixel();
    // The three literals join into one hex string. 6 signature bytes, 7 screen-descriptor bytes
    // and the 6-byte table put the image descriptor at offset 19, the offset the later tests read
    // from.
    EXPECT_EQ(SaveBytes(*picture).toHex(), QByteArray("47494638376101000100800000"
                                                      "000000ffffff"
                                                      "2c00000000010001000002024c01003b"));
}

TEST(GifWriter, OnePixelRunLengthEncodedIsTheSame)
{
    auto picture = OnePixel();
    // EncoderKind 1 selects the run-length encoder. For a single pixel it must write exactly the
    // same bytes as the untouched copy, which uses the default encoder.
    picture->Settings().EncoderKind = 1;
    auto lzw = OnePixel();
    EXPECT_EQ(SaveBytes(*picture), SaveBytes(*lzw));
}

TEST(GifWriter, ExtensionsMakeVersion89a)
{
    auto picture = OnePixel();
    TGIFSubImage* frame = picture->Images()[0];
    auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
    gce->SetTransparentColorIndex(0);
    gce->SetTransparent(true);
    // The delay 0x0102 is stored low byte first, as 02 01. Disposal 2 shifted left by 2, plus the
    // transparent bit, gives the packed byte 0x09.
    gce->SetDelay(0x0102);
    gce->SetDisposal(2);
    frame->Extensions().Add(std::move(gce));
    const QByteArray bytes = SaveBytes(*picture);
    // With no other extension present, the graphic control block is written at offset 19, between
    // the global table and the image descriptor.
    EXPECT_EQ(bytes.left(6), QByteArray("GIF89a"));
    // "!" F9, block size 4, packed (disposal 2 << 2 | transparent), delay, index, terminator
    EXPECT_EQ(bytes.mid(19, 8).toHex(), QByteArray("21f9040902010000"));
}

TEST(GifWriter, SortedLocalTableMakesVersion89a)
{
    auto picture = OnePixel();
    TGIFSubImage* frame = picture->Images()[0];
    frame->ColorMap().AppendColor(qRgb(1, 2, 3));
    frame->ColorMap().AppendColor(qRgb(4, 5, 6));
    // RequiredVersion returns 1 for an unsorted local table and 2 once the table is marked sorted,
    // and the saved signature then reads GIF89a.
    EXPECT_EQ(frame->RequiredVersion(), 1);
    frame->ColorMap().SetSorted(true);
    EXPECT_EQ(frame->RequiredVersion(), 2);
    // Byte 28 is offset 19 plus 9 (the separator and four position words), which is the
    // descriptor's packed byte. 0x80 for the local table plus 0x20 for sorted plus size bits 0 for
    // two entries gives 0xA0.
    const QByteArray bytes = SaveBytes(*picture);
    EXPECT_EQ(bytes.left(6), QByteArray("GIF89a"));
    // local table flag, sorted flag, 2 entries; no interlace
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 0xA0);
}

TEST(GifWriter, PictureWithoutFramesHasNoVersion)
{
    TGIFPicture picture;
    try {
        // A picture with no frames has no required version, so SaveBytes is expected to throw.
        // ADD_FAILURE records the case where nothing is thrown.
        SaveBytes(picture);
        ADD_FAILURE() << "no error";
    } catch (const GIFException& error) {
        EXPECT_STREQ(error.what(), "Unsupported GIF version");
    }
}

TEST(GifWriter, FiveEntryTableIsPaddedWithBlack)
{
    TGIFPicture picture;
    // The entries run from (1,1,1) to (5,5,5). Five entries round up to the next power of two, 8,
    // so three black entries are appended.
    for (int i = 1; i <= 5; ++i)
        picture.GlobalColorMap().AppendColor(qRgb(i, i, i));
    auto frame = std::make_unique<TGIFSubImage>(&picture);
    frame->SetBoundsRect(QRect(0, 0, 2, 1));
    frame->SetPixel(1, 0, 4);
    picture.AddFrame(std::move(frame));
    const QByteArray bytes = SaveBytes(picture);
    // flags: table, resolution (3 - 1) << 4, size bits 3 - 1
    EXPECT_EQ(static_cast<uint8_t>(bytes[10]), 0xA2);
    // 8 entries of 3 bytes make 24 bytes from offset 13: the five greys, then three black entries.
    EXPECT_EQ(bytes.mid(13, 24).toHex(), QByteArray("010101020202030303040404050505000000000000000000"));
    // 13 + 24 = 37, so the image separator follows directly after the padded table.
    EXPECT_EQ(bytes[37], ',');
    // Colour count of the encoder is 8 here: the frame may use the padding.
    Loaded loaded = LoadBytes(bytes);
    // Index 4 lies within both the five real entries and the padded eight, and it reads back
    // unchanged.
    EXPECT_EQ(loaded.picture->Images()[0]->Pixel(1, 0), 4);
}

TEST(GifWriter, FrameFlagsAreRebuilt)
{
    TGIFPicture picture;
    picture.GlobalColorMap().AppendColor(qRgb(0, 0, 0));
    picture.GlobalColorMap().AppendColor(qRgb(9, 9, 9));
    // clang-format off
    struct { const char* why; int flags; bool local; int written; } cases[] = {
        {"interlace and reserved bits survive without a local table", 0x5F, false, 0x58},
        {"a local table clears the interlace bit",                    0x40, true,  0x80},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The mask 0x87 clears the local-table flag and the size bits, so the source file never
        // has a local table. 0x5F & ~0x87 = 0x58 keeps interlace 0x40 and the reserved bits 0x18,
        // while 0x40 stays 0x40.
        QByteArray file = Header(2, 2, 2) + Bytes({',', 0, 0, 0, 0, 2, 0, 2, 0, c.flags & ~0x87});
        // Encode takes the interlace bit from the same flags, so the rows are stored in the order
        // the descriptor claims. It codes 1 bit per pixel with encoder kind 0, and the trailer
        // follows.
        file += Encode({0, 1, 1, 0}, 2, 2, 1, 0, c.flags & 0x40) + ";";
        Loaded loaded = LoadBytes(file);
        ASSERT_EQ(loaded.error, "") << c.why;
        TGIFSubImage* frame = loaded.picture->Images()[0];
        if (c.local) {
            // The local table repeats the global colours, so the indices keep their colours and
            // only the flags change. The expected 0x80 is the local flag with size bits 0, with
            // the interlace bit dropped.
            frame->ColorMap().AppendColor(qRgb(0, 0, 0));
            frame->ColorMap().AppendColor(qRgb(9, 9, 9));
        }
        const QByteArray bytes = SaveBytes(*loaded.picture);
        // Offset 19 + 9 is the first descriptor's packed byte when a 6-byte global table and no
        // extension come before it.
        EXPECT_EQ(static_cast<uint8_t>(bytes[19 + 9]), c.written) << c.why;
        Loaded again = LoadBytes(bytes);
        ASSERT_EQ(again.error, "") << c.why;
        const TGIFSubImage* back = again.picture->Images()[0];
        // The reloaded indices must equal those of the first load, whichever interlace state was
        // written.
        EXPECT_TRUE(std::equal(back->Data(), back->Data() + 4, frame->Data())) << c.why;
    }
}

TEST(GifWriter, LoopingBlockBytes)
{
    auto picture = OnePixel();
    TGIFSubImage* frame = picture->Images()[0];
    auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
    loop->SetLoops(0x0203);
    // The raw pointer is taken before std::move empties the unique_ptr. It stays usable while the
    // frame's extension list holds the block.
    TGIFAppExtNSLoop* block = loop.get();
    frame->Extensions().Add(std::move(loop));
    QByteArray bytes = SaveBytes(*picture);
    // The 19 bytes are: introducer, label, block size 11, the 11 identifier characters, sub-block
    // size 3, sub-block id 1, the loop count low byte first, and the terminator. The explicit
    // length keeps the embedded zero bytes in the literal.
    EXPECT_EQ(bytes.mid(19, 19), QByteArray("!\xff\x0bNETSCAPE2.0\x03\x01\x03\x02\x00", 19));
    // Setting a buffer size adds a second sub-block: size 5, id 2, then the value low byte first.
    // This makes the block 25 bytes.
    block->SetBufferSize(0x0A0B0C0D);
    bytes = SaveBytes(*picture);
    EXPECT_EQ(bytes.mid(19, 25), QByteArray("!\xff\x0bNETSCAPE2.0\x03\x01\x03\x02\x05\x02\x0d\x0c\x0b\x0a\x00", 25));
    Loaded loaded = LoadBytes(bytes);
    // The cast fails unless the reader turned the block back into a looping extension rather than
    // some other extension type.
    auto* back = dynamic_cast<TGIFAppExtNSLoop*>(loaded.picture->Images()[0]->Extensions()[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Loops(), 0x0203);
    EXPECT_EQ(back->BufferSize(), 0x0A0B0C0Du);
}

TEST(GifWriter, LongCommentIsCutIntoSubBlocks)
{
    auto picture = OnePixel();
    TGIFSubImage* frame = picture->Images()[0];
    auto comment = std::make_unique<TGIFCommentExtension>(frame);
    comment->Text() = {QByteArray(300, 'x'), QByteArray(), "end"};
    frame->Extensions().Add(std::move(comment));
    const QByteArray bytes = SaveBytes(*picture);
    // Each line is cut into sub-blocks of at most 255 bytes on its own. The 300-byte line gives
    // 255 (ff) and 45 (2d), the empty line gives nothing, and "end" gives one block of 3, followed
    // by the zero terminator.
    const QByteArray expected = QByteArray("!\xfe\xff", 3) + QByteArray(255, 'x') + QByteArray("\x2d", 1) +
                                QByteArray(45, 'x') +
                                QByteArray("\x03"
                                           "end\x00",
                                           5);
    EXPECT_EQ(bytes.mid(19, expected.size()), expected);
}

TEST(GifWriter, SharedFilesRoundTripPixelExact)
{
    for (const char* name :
         {"fire.gif", "gifgrid.gif", "porsche.gif", "sample_1.gif", "sample_1_trans.gif", "sample_2_animation.gif",
          "solid2.gif", "treescap-interlaced.gif", "treescap.gif", "wedge.gif", "welcome2.gif", "x-trans.gif"}) {
        // Each shared file is written with both encoders: 0 for LZW and 1 for run-length.
        for (int kind : {0, 1}) {
            SCOPED_TRACE(std::string(name) + (kind ? " rle" : " lzw"));
            Loaded original = LoadBytes(ReadFileBytes(SharedGif(name)));
            ASSERT_EQ(original.error, "");
            original.picture->Settings().EncoderKind = kind;
            const QByteArray written = SaveBytes(*original.picture);
            Loaded again = LoadBytes(written);
            ASSERT_EQ(again.error, "");
            // The written file must load without warnings. It must also keep the frame count, and
            // the same bounds and index data frame by frame.
            EXPECT_TRUE(again.warnings.isEmpty());
            ASSERT_EQ(again.picture->Images().Count(), original.picture->Images().Count());
            for (int i = 0; i < original.picture->Images().Count(); ++i) {
                const TGIFSubImage* a = original.picture->Images()[i];
                const TGIFSubImage* b = again.picture->Images()[i];
                EXPECT_EQ(a->BoundsRect(), b->BoundsRect());
                ASSERT_EQ(a->DataSize(), b->DataSize());
                EXPECT_TRUE(std::equal(a->Data(), a->Data() + a->DataSize(), b->Data())) << "frame " << i;
            }
            // EncoderKind is set on the reloaded picture too, so the second save uses the same
            // encoder. Equal bytes show that a written file saves back unchanged.
            again.picture->Settings().EncoderKind = kind;
            EXPECT_EQ(SaveBytes(*again.picture), written) << "writing is not stable";
        }
    }
}

} // namespace
} // namespace morvel::gifcodec::test
