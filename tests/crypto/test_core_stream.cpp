// Memory and file streams.

#include <gtest/gtest.h>

#include <string>

#include "core_test_objects.h"
#include "crypto/stream.h"

namespace morvel {
namespace {

using coretest::ReadFile;
using coretest::TempFolder;
using coretest::WriteFile;

TEST(CoreStream, MemoryStream)
{
    TMemoryStream s;
    EXPECT_EQ(s.Size(), 0);
    s.WriteBuffer("hello", 5);
    EXPECT_EQ(s.Position(), 5);
    // From the end of the 5 bytes, -2 puts the position at 3; the 3-byte write replaces "lo" and
    // extends the stream to 6 bytes.
    s.Seek(-2, TSeekOrigin::End);
    s.WriteBuffer("LO!", 3);
    EXPECT_EQ(s.View(), "helLO!");
    s.SetPosition(10); // past the end: a write fills the gap with zeros
    s.WriteBuffer("x", 1);
    // Writing at position 10 of a 6-byte stream leaves bytes 6 to 9 as zeros, giving 11 bytes.
    EXPECT_EQ(s.View(), std::string("helLO!\0\0\0\0x", 11));
    s.SetSize(3);
    // Shrinking below the position moves the position to the new end.
    EXPECT_EQ(s.Position(), 3);
    s.SetPosition(0);
    char buffer[8] = {};
    // Read returns how many bytes it got, 3 of the 8 asked for, and 0 at the end; ReadBuffer
    // instead throws when it cannot fill the whole request.
    EXPECT_EQ(s.Read(buffer, 8), 3);
    EXPECT_EQ(s.Read(buffer, 8), 0);
    s.SetPosition(0);
    EXPECT_THROW(s.ReadBuffer(buffer, 4), EReadError);
    // A seek that would give a negative position is refused.
    EXPECT_THROW(s.Seek(-1, TSeekOrigin::Beginning), EStreamError);
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
}

TEST(CoreStream, FileStream)
{
    TempFolder dir;
    {
        TFileStream f(dir / "a", TFileMode::Create);
        f.WriteBuffer("0123456789", 10);
        EXPECT_EQ(f.Size(), 10);
        // As with the memory stream, cutting the file back moves the position to the new size.
        f.SetSize(4);
        EXPECT_EQ(f.Position(), 4);
        f.Seek(0, TSeekOrigin::Beginning);
        char b[4];
        f.ReadBuffer(b, 4);
        EXPECT_EQ(std::string(b, 4), "0123");
        f.Close();
        f.Close(); // a second close does nothing
    }
    EXPECT_EQ(ReadFile(dir / "a"), "0123");
    {
        TFileStream f(dir / "a", TFileMode::OpenRead);
        EXPECT_EQ(f.Size(), 4);
        // A file opened for reading refuses writes.
        EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
    }
    // CreateNew fails when the file already exists.
    EXPECT_THROW(TFileStream(dir / "a", TFileMode::CreateNew), EFileOpenError);
    try {
        TFileStream f(dir / "none", TFileMode::OpenReadWrite);
        ADD_FAILURE() << "opened a missing file";
    } catch (const EFileOpenError& e) {
        // The message quotes the path and appends the system's error text.
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + (dir / "none") + "\". No such file or directory");
    }
    try {
        TFileStream f(dir.Path().string(), TFileMode::OpenRead);
        ADD_FAILURE() << "opened a folder";
    } catch (const EFileOpenError& e) {
        EXPECT_NE(std::string(e.what()).find("Is a directory"), std::string::npos);
    }
}

} // namespace
} // namespace morvel
