// An output name that exists and is no regular file (a named pipe, a device,
// a link to one) is refused with the reason, by the file coder and by the
// command-line driver, and stays what it was: a rename over it would turn a
// device into a plain file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core_test_objects.h"
#include "crypto/protection.h"
#include "crypto/stream.h"

namespace morvel {
namespace {

using coretest::ReadFile;
using coretest::TCoreTest_Adder;
using coretest::TempFolder;
using coretest::WriteFile;

struct Node {
    std::string name;
    mode_t type;
};

// A pipe, a device of our own (the null device, where we may make one) and
// a link to each.
std::vector<Node> makeNodes(const TempFolder& dir)
{
    std::vector<Node> nodes;
    if (::mkfifo((dir / "pipe").c_str(), 0666) == 0)
        nodes.push_back({dir / "pipe", S_IFIFO});
    if (::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        nodes.push_back({dir / "null", S_IFCHR});
    const std::size_t real = nodes.size();
    for (std::size_t i = 0; i < real; ++i)
        if (::symlink(nodes[i].name.c_str(), (nodes[i].name + "-link").c_str()) == 0)
            nodes.push_back({nodes[i].name + "-link", nodes[i].type});
    return nodes;
}

mode_t typeOf(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST(OutputNotAFile, TheCoderRefusesIt)
{
    TempFolder dir;
    WriteFile(dir / "src.txt", "plain words");
    const std::vector<Node> nodes = makeNodes(dir);
    ASSERT_FALSE(nodes.empty());
    const std::size_t entries = dir.Names().size();
    for (const Node& node : nodes) {
        SCOPED_TRACE(node.name);
        TRef<TCoreTest_Adder> coder = NewProtection<TCoreTest_Adder>();
        try {
            coder->ProcessFile(dir / "src.txt", node.name, actEncode);
            ADD_FAILURE() << "coded into it";
        } catch (const EFileOpenError& error) {
            EXPECT_NE(std::string(error.what()).find("not a file"), std::string::npos) << error.what();
        }
        EXPECT_EQ(typeOf(node.name), node.type);
    }
    EXPECT_EQ(dir.Names().size(), entries);
    EXPECT_EQ(ReadFile(dir / "src.txt"), "plain words");
}

TEST(OutputNotAFile, TheDriverRefusesIt)
{
    TempFolder dir;
    WriteFile(dir / "src.txt", "plain words");
    const std::vector<Node> nodes = makeNodes(dir);
    ASSERT_FALSE(nodes.empty());
    const std::string codec = std::string(MORVEL_BIN_DIR) + "/morvel-codec";
    for (const Node& node : nodes) {
        for (const char* verb : {"encode", "decode"}) {
            SCOPED_TRACE(node.name + " " + verb);
            const std::string command = "echo secret | '" + codec + "' " + verb + " Blowfish 'Message Digest 4' '" +
                                        (dir / "src.txt") + "' '" + node.name + "' 2>'" + (dir / "err") + "'";
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_NE(ReadFile(dir / "err").find("not a file"), std::string::npos) << ReadFile(dir / "err");
            EXPECT_EQ(typeOf(node.name), node.type);
        }
    }
}

} // namespace
} // namespace morvel
