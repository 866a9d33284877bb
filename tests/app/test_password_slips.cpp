// The real program after a slip of the password: a wrong one on a DDE
// decryption or a view, an empty one to encrypt, and one typed once before a
// DDE encryption.

#include "tests/app/instance_fixture.h"

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// A client's reply for one file coded.
constexpr const char* kOneWritten = "OK 1 written, 0 skipped, 0 failed\n";

std::string longText()
{
    std::string text;
    while (text.size() < 3000)
        text += "Dear diary, a long day of plain words.\n";
    return text;
}

TEST_F(Instances, AWrongPasswordOnADdeDecryptWritesNothingAndAsksAgain)
{
    writeSettings(0);
    const std::string folder = dir / "files/DIR";
    fs::create_directories(folder + "/sub");
    writeFile(dir / "diary.txt", longText());
    writeFile(dir / "pic.jpg", "\xFF\xD8\xFF\xE0" + std::string(3000, 'j'));
    const std::string diary = libraryCoding(dir / "diary.txt", folder + "/diary.cxt");
    const std::string pic = libraryCoding(dir / "pic.jpg", folder + "/sub/pic.cpg");

    QWidget owner;
    std::unique_ptr<TShareMap> map = publishPassword(owner, true, "Secret");
    // The prompt for another try is cancelled.
    auto server = start({"-DDE", dde("decrypt", folder)}, {"MORVEL_PRINT_MESSAGES", "MORVEL_PASSWORD_ANSWERS="});
    ASSERT_TRUE(server->WaitForOutput("ERR Cancelled.\n")) << server->Output();
    EXPECT_NE(server->Output().find("message=diary.cxt does not decrypt to a text: wrong password or algorithm?\n"
                                    "prompt=Enter Password|File: diary.cxt\n"),
              std::string::npos)
        << server->Output();
    // No output, the sources as they were.
    EXPECT_FALSE(fs::exists(folder + "/diary.txt"));
    EXPECT_FALSE(fs::exists(folder + "/sub/pic.jpg"));
    EXPECT_EQ(readFile(folder + "/diary.cxt"), diary);
    EXPECT_EQ(readFile(folder + "/sub/pic.cpg"), pic);
}

TEST_F(Instances, AWrongPasswordOnAViewIsSaidAndNotHandedOver)
{
    writeSettings(0);
    writeFile(dir / "diary.txt", longText());
    libraryCoding(dir / "diary.txt", dir / "files/diary.cxt");
    QWidget owner;
    std::unique_ptr<TShareMap> map = publishPassword(owner, true, "Secret");

    // The prompt for another try is cancelled.
    auto viewer = start({QString::fromStdString(dir / "files/diary.cxt")},
                        {"MORVEL_PRINT_MESSAGES", "MORVEL_EXIT_AFTER_START", "MORVEL_PASSWORD_ANSWERS="});
    EXPECT_EQ(viewer->WaitForExit(), 0);
    const std::string& output = viewer->Output();
    EXPECT_NE(output.find("message=diary.cxt does not decrypt to a text: wrong password or algorithm?\n"
                          "prompt=Enter Password|File: diary.cxt\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("pane=none\n"), std::string::npos) << output;
    EXPECT_EQ(block().find("PW="), std::string::npos) << block();
    EXPECT_FALSE(fs::exists(dir / "files/diary.txt"));
}

TEST_F(Instances, AnEmptyPasswordIsRefusedForEncrypting)
{
    writeSettings(0);
    const std::string file = dir / "files/secret.txt";
    writeFile(file, "secret words\n");
    // Both prompts answered empty, as with OK on empty boxes.
    auto server = start({"-DDE", dde("encrypt", file)}, {"MORVEL_PRINT_MESSAGES", "MORVEL_PASSWORD_ANSWERS=\n"});
    ASSERT_TRUE(server->WaitForOutput("ERR Type a password: an empty one protects nothing.\n")) << server->Output();
    EXPECT_NE(server->Output().find("prompt=Enter Password|File: secret.txt\n"), std::string::npos) << server->Output();
    EXPECT_FALSE(fs::exists(dir / "files/secret.cxt"));
}

TEST_F(Instances, APasswordTypedOnceIsRetypedBeforeADdeEncrypt)
{
    writeSettings(0);
    const std::string a = dir / "files/a.txt";
    const std::string b = dir / "files/b.txt";
    writeFile(a, "first file\n");
    writeFile(b, "second file\n");
    // Another instance had it typed once.
    QWidget owner;
    std::unique_ptr<TShareMap> map = publishPassword(owner, true, kPassword, false);

    auto mistyped = start({"-DDE", dde("encrypt", a)}, {"MORVEL_PRINT_MESSAGES", "MORVEL_PASSWORD_ANSWERS=secrex"});
    ASSERT_TRUE(mistyped->WaitForOutput("ERR Retype Password!\n")) << mistyped->Output();
    EXPECT_NE(mistyped->Output().find("prompt=Retype Password|File: a.txt\n"), std::string::npos) << mistyped->Output();
    EXPECT_FALSE(fs::exists(dir / "files/a.cxt"));
    EXPECT_NE(block().find("PW=secret\r\n"), std::string::npos) << block();
    EXPECT_EQ(mistyped->WaitForExit(), 1); // its DDE mode runs out; its own macro was refused

    auto retyped = start({"-DDE", dde("encrypt", a)}, {"MORVEL_PRINT_MESSAGES", "MORVEL_PASSWORD_ANSWERS=secret"});
    ASSERT_TRUE(retyped->WaitForOutput(kOneWritten)) << retyped->Output();
    EXPECT_EQ(readFile(dir / "files/a.cxt"), libraryCoding(a, dir / "a.expected"));
    EXPECT_NE(block().find("PWOK=TRUE\r\n"), std::string::npos) << block();

    // Retyped, it encrypts without a prompt: the macro goes to that server,
    // whose answers are used up.
    auto next = start({"-DDE", dde("encrypt", b)});
    EXPECT_EQ(next->WaitForExit(), 0);
    EXPECT_EQ(next->Output(), kOneWritten);
    EXPECT_EQ(readFile(dir / "files/b.cxt"), libraryCoding(b, dir / "b.expected"));
    EXPECT_EQ(retyped->Output().find("prompt=", retyped->Output().find(kOneWritten)), std::string::npos)
        << retyped->Output();
}

// Typed once for a decryption that a file of it proved, the password
// encrypts in the same instance without a retype, and the others learn that
// it may.
TEST_F(Instances, APasswordADecryptionProvedEncryptsWithoutARetype)
{
    writeSettings(0);
    writeFile(dir / "diary.txt", longText());
    libraryCoding(dir / "diary.txt", dir / "files/diary.cxt");
    const std::string letter = dir / "files/letter.txt";
    writeFile(letter, "a letter\n");
    QWidget owner;
    std::unique_ptr<TShareMap> map = publishPassword(owner, true, "");

    auto server = start({"-DDE", dde("decrypt", dir / "files/diary.cxt")},
                        {"MORVEL_PRINT_MESSAGES", "MORVEL_PASSWORD_ANSWERS=secret"});
    ASSERT_TRUE(server->WaitForOutput(kOneWritten)) << server->Output();
    EXPECT_EQ(readFile(dir / "files/diary.txt"), longText());
    EXPECT_NE(block().find("PWOK=PROVEN\r\n"), std::string::npos) << block();

    // The macro goes to that server, whose answers are used up.
    auto next = start({"-DDE", dde("encrypt", letter)});
    EXPECT_EQ(next->WaitForExit(), 0);
    EXPECT_EQ(next->Output(), kOneWritten);
    EXPECT_EQ(readFile(dir / "files/letter.cxt"), libraryCoding(letter, dir / "letter.expected"));
    EXPECT_EQ(server->Output().find("prompt=Retype"), std::string::npos) << server->Output();
}

// A password a view proved stays offered when another file fails its check
// (misnamed, damaged or of another password); one nothing proved goes.
TEST_F(Instances, APasswordAViewProvedStaysWhenAnotherFileFailsItsCheck)
{
    writeSettings(0);
    writeFile(dir / "diary.txt", longText());
    libraryCoding(dir / "diary.txt", dir / "files/diary.cxt");
    writeFile(dir / "holiday.jpg", "RIFF\x24\x10\0\0WEBPVP8 " + std::string(3000, 'w'));
    libraryCoding(dir / "holiday.jpg", dir / "files/holiday.cpg");
    QWidget owner;
    std::unique_ptr<TShareMap> map = publishPassword(owner, true, kPassword, false); // typed once elsewhere
    const std::vector<const char*> hooks = {"MORVEL_PRINT_MESSAGES", "MORVEL_EXIT_AFTER_START",
                                            "MORVEL_PASSWORD_ANSWERS="};
    const std::string refused = "message=holiday.cpg does not decrypt to a picture: wrong password or algorithm?\n"
                                "prompt=Enter Password|File: holiday.cpg\n";

    auto unproven = start({QString::fromStdString(dir / "files/holiday.cpg")}, hooks);
    EXPECT_EQ(unproven->WaitForExit(), 0);
    EXPECT_NE(unproven->Output().find(refused), std::string::npos) << unproven->Output();
    EXPECT_EQ(block().find("PW="), std::string::npos) << block();

    // Offered again; this process's copy of the values may not have seen
    // it withdrawn.
    map->SetMapValue("PW", "");
    map->SetMapValue("PW", kPassword);
    map->PublishStrings();
    ASSERT_TRUE(waitUntil([this] { return block().find("PW=secret\r\n") != std::string::npos; })) << block();
    auto proving = start({QString::fromStdString(dir / "files/diary.cxt")}, hooks);
    EXPECT_EQ(proving->WaitForExit(), 0);
    EXPECT_NE(proving->Output().find("pane=text\n"), std::string::npos) << proving->Output();
    EXPECT_NE(block().find("PWOK=PROVEN\r\n"), std::string::npos) << block();

    auto misnamed = start({QString::fromStdString(dir / "files/holiday.cpg")}, hooks);
    EXPECT_EQ(misnamed->WaitForExit(), 0);
    EXPECT_NE(misnamed->Output().find(refused), std::string::npos) << misnamed->Output();
    EXPECT_NE(block().find("PW=secret\r\n"), std::string::npos) << block();
}

} // namespace
} // namespace morvel::test
