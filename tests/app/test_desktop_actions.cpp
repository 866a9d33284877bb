// The desktop's "Encrypt with Morvel" and "Decrypt with Morvel" as a file
// manager runs them: "morvel -DDE '[encrypt("' NAME '")]'", a real client
// process per file, served by the instance whose window is open.

#include "tests/app/instance_fixture.h"

#include "app/core/encrypted_names.h"

#include <QFile>

#include <map>
#include <random>
#include <sstream>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// A client's reply for one file coded.
constexpr const char* kOneWritten = "OK 1 written, 0 skipped, 0 failed\n";

// Every file below Folder (links as what they point to) and its bytes.
std::map<std::string, std::string> contents(const std::string& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_symlink())
            found[fs::relative(entry.path(), folder)] = "-> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            found[fs::relative(entry.path(), folder)] = readFile(entry.path());
    return found;
}

// Process Pid writes an output in Folder: an unnamed file, or a part file
// where the file system has none.
bool writesIn(pid_t pid, const std::string& folder)
{
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = fs::read_symlink(fd.path(), error).string();
        if (target.starts_with(folder + "/") && (target.ends_with(" (deleted)") || target.ends_with(".morvel-part")))
            return true;
    }
    return false;
}

// Bytes no check takes for any kind, the same on every run.
std::string noise(std::size_t size)
{
    std::minstd_rand random(51);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Text with every occurrence of "{}" replaced by Folder.
std::string inFolder(std::string text, const std::string& folder)
{
    for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + folder.size()))
        text.replace(at, 2, folder);
    return text;
}

class DesktopActions : public Instances {
protected:
    QWidget owner;
    std::unique_ptr<TShareMap> map;
    std::unique_ptr<Instance> window;

    // The window that serves, with the password it took from the block.
    void openWindow()
    {
        writeSettings(0);
        map = publishPassword(owner);
        window = start({}, {"MORVEL_PRINT_MESSAGES"});
        ASSERT_TRUE(waitUntil([this] { return map->InstanceCount() == 2; }));
        ASSERT_TRUE(waitUntil([this] { return fs::exists(dir / ("run/" + PerDisplayName("morvel-System"))); }));
    }

    // The arguments the desktop file's action gives for Name.
    static QStringList action(const char* verb, const std::string& name)
    {
        return {"-DDE", QString::fromStdString(std::string("[") + verb + "(\""), QFile::decodeName(name.c_str()),
                "\")]"};
    }
};

// A name may hold what a macro is written with: the action still codes that
// file and nothing else.
TEST_F(DesktopActions, EveryNameReachesTheCommandAsItIs)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    const std::string files = dir / "files";
    // The folder a name cut at its first `")` would point to.
    fs::create_directories(files + "/Secret");
    writeFile(files + "/Secret/inner.txt", "not to be touched\n");
    libraryCoding(files + "/Secret/inner.txt", files + "/Secret/inner.cxt");
    fs::remove(files + "/Secret/inner.txt");

    struct NameCase {
        std::string name;
        const char* why;
    };
    const std::vector<NameCase> cases = {
        {"Secret\")x.txt", "a quote and a bracket, as in the folder's name"},
        {"two\nlines\")].txt", "a line end and the macro's end"},
        {"say \"\"hi\"\".txt", "doubled quotes of its own"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string plain = files + "/" + c.name;
        writeFile(plain, std::string("words of ") + c.why + "\n");
        const std::string expected = libraryCoding(plain, dir / "expected");
        auto client = start(action("encrypt", plain));
        EXPECT_EQ(client->WaitForExit(), 0);
        EXPECT_EQ(client->Output(), kOneWritten);
        const std::string coded = plain.substr(0, plain.size() - 4) + ".cxt";
        EXPECT_EQ(readFile(coded), expected);
        fs::remove(coded);
    }

    // The report's own case: decrypting the file, not the folder.
    const std::string plain = files + "/Secret\")x.txt";
    const std::string words = readFile(plain);
    libraryCoding(plain, files + "/Secret\")x.cxt");
    fs::remove(plain);
    auto decrypt = start(action("decrypt", files + "/Secret\")x.cxt"));
    EXPECT_EQ(decrypt->WaitForExit(), 0);
    EXPECT_EQ(decrypt->Output(), kOneWritten);
    EXPECT_EQ(readFile(plain), words);
    EXPECT_FALSE(fs::exists(files + "/Secret/inner.txt"));

    // Written by hand without doubling its quote, the macro cannot be read:
    // refused, nothing coded.
    const QString unreadable = dde("decrypt", files + "/Secret\")x.cxt");
    fs::remove(plain);
    auto refused = start({"-DDE", unreadable});
    EXPECT_EQ(refused->WaitForExit(), 1);
    EXPECT_EQ(refused->Output(), "ERR Wrong DDE message! " + unreadable.toStdString() + "\n");
    EXPECT_FALSE(fs::exists(plain));
    EXPECT_FALSE(fs::exists(files + "/Secret/inner.txt"));
}

// A name from an old archive, in Latin-1, is that file's name to the end:
// the action encrypts it and decrypts it back.
TEST_F(DesktopActions, ANameThatIsNoUtf8IsCodedBothWays)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    const std::string plain = dir / "files/caf\xe9.txt";
    const std::string coded = dir / "files/caf\xe9.cxt";
    writeFile(plain, "words of an old archive\n");
    const std::string expected = libraryCoding(plain, dir / "expected");
    const auto byteAction = [](const char* verb, const std::string& name) {
        return std::vector<std::string>{"-DDE", std::string("[") + verb + "(\"", name, "\")]"};
    };

    auto encrypt = startWithBytes(byteAction("encrypt", plain));
    EXPECT_EQ(encrypt->WaitForExit(), 0);
    EXPECT_EQ(encrypt->Output(), kOneWritten);
    EXPECT_EQ(readFile(coded), expected);

    fs::remove(plain);
    auto decrypt = startWithBytes(byteAction("decrypt", coded));
    EXPECT_EQ(decrypt->WaitForExit(), 0);
    EXPECT_EQ(decrypt->Output(), kOneWritten);
    EXPECT_EQ(readFile(plain), "words of an old archive\n");
}

// A file manager starts one client per selected file, all at once.
TEST_F(DesktopActions, ACrowdOfActionsIsServedToTheLast)
{
    ASSERT_NO_FATAL_FAILURE(openWindow());
    constexpr int kCrowd = 30;
    std::vector<std::string> expected;
    for (int i = 0; i < kCrowd; ++i) {
        const std::string plain = dir / ("files/f" + std::to_string(i) + ".txt");
        writeFile(plain, "file number " + std::to_string(i) + "\n");
        expected.push_back(libraryCoding(plain, dir / "expected"));
    }
    std::vector<std::unique_ptr<Instance>> clients;
    for (int i = 0; i < kCrowd; ++i)
        clients.push_back(start(action("encrypt", dir / ("files/f" + std::to_string(i) + ".txt"))));
    for (int i = 0; i < kCrowd; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(clients[i]->WaitForExit(), 0);
        EXPECT_EQ(clients[i]->Output(), kOneWritten);
        EXPECT_EQ(readFile(dir / ("files/f" + std::to_string(i) + ".cxt")), expected[i]);
    }
    EXPECT_TRUE(window->Running());
}

// Asking for a password to code a file that is not there only to say so
// afterwards wastes the user's typing: the answer comes first.
TEST_F(DesktopActions, AFileThatIsNotThereIsReportedBeforeAnyPrompt)
{
    writeSettings(0);
    // A window that knows no password: a macro it runs would prompt.
    window = start({}, {"MORVEL_PRINT_MESSAGES"});
    ASSERT_TRUE(waitUntil([this] { return fs::exists(dir / ("run/" + PerDisplayName("morvel-System"))); }));
    const std::string missing = dir / "files/gone.cxt";
    auto client = start(action("decrypt", missing));
    EXPECT_EQ(client->WaitForExit(), 1);
    const std::string refusal = "Cannot open file \"" + missing + "\". No such file or directory";
    EXPECT_EQ(client->Output(), "ERR " + refusal + "\n");
    EXPECT_TRUE(window->WaitForOutput("message=" + refusal + "\n")) << window->Output();
}

// "Encrypt with Morvel" codes a folder beside itself; decrypting it with a
// typo and "Yes to All" must not put noise in place of the originals, nor
// leave any where there were none. The prompt comes again; the right
// password then replaces as it was told.
TEST_F(DesktopActions, AWrongPasswordOverwritesNothingAndTheRightOneStillReplaces)
{
    writeSettings(0);
    std::string diary;
    while (diary.size() < 3000)
        diary += "Dear diary, a long day of plain words.\n";
    const std::map<std::string, std::string> plain = {
        {"diary.txt", diary},
        {"sub/pic.jpg", "\xFF\xD8\xFF\xE0" + std::string(3000, 'j')},
        {"notes.doc", "notes of a kind no check knows"},
    };
    const std::map<std::string, std::string> coded = {
        {"diary.txt", "diary.cxt"}, {"sub/pic.jpg", "sub/pic.cpg"}, {"notes.doc", "notes.doc_mv"}};
    const std::vector<const char*> answerYesToAll = {"MORVEL_PRINT_MESSAGES", "MORVEL_QUESTION_ANSWER=YesToAll"};
    for (const bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "beside the originals" : "without them");
        const std::string folder = dir / (beside ? "files/Beside" : "files/Alone");
        fs::create_directories(folder + "/sub");
        for (const auto& [name, bytes] : plain) {
            writeFile(folder + "/" + name, bytes);
            libraryCoding(folder + "/" + name, folder + "/" + coded.at(name));
            if (!beside)
                fs::remove(folder + "/" + name);
        }
        const std::map<std::string, std::string> before = contents(folder);

        std::vector<const char*> hooks = answerYesToAll;
        hooks.push_back("MORVEL_PASSWORD_ANSWERS=typo");
        auto typo = start({"-DDE", dde("decrypt", folder)}, hooks);
        ASSERT_TRUE(typo->WaitForOutput("ERR Cancelled.\n")) << typo->Output();
        const std::string& said = typo->Output();
        EXPECT_EQ(said.find("message=File [") != std::string::npos, beside) << said;
        EXPECT_NE(said.find("message=diary.cxt does not decrypt to a text: wrong password or algorithm?\n"
                            "prompt=Enter Password|File: diary.cxt\n"),
                  std::string::npos)
            << said;
        EXPECT_EQ(contents(folder), before);
        EXPECT_EQ(block().find("PW=typo"), std::string::npos) << block();
        EXPECT_EQ(typo->WaitForExit(), 1); // its DDE mode runs out; its own macro was cancelled
    }

    const std::string folder = dir / "files/Beside";
    writeFile(folder + "/diary.txt", "an older diary");
    std::vector<const char*> hooks = answerYesToAll;
    hooks.push_back("MORVEL_PASSWORD_ANSWERS=secret");
    auto right = start({"-DDE", dde("decrypt", folder)}, hooks);
    ASSERT_TRUE(right->WaitForOutput("OK 3 written, 0 skipped, 0 failed\n")) << right->Output();
    for (const auto& [name, bytes] : plain)
        EXPECT_EQ(readFile(folder + "/" + name), bytes) << name;
}

// Files put in the output folder after the list was made are no answer to
// a question: a file and a link to a file outside stay as they are, and the
// reply says so.
TEST_F(DesktopActions, FilesPutInTheOutputFolderWhileTheJobRunsAreLeftAlone)
{
    writeSettings(0);
    map = publishPassword(owner);
    const std::string folder = dir / "files/Tree";
    fs::create_directories(folder);
    // Long enough to write for the files to be put meanwhile.
    writeFile(folder + "/a.bin", std::string(std::size_t{48} << 20, 'a'));
    writeFile(folder + "/s1.txt", "first");
    writeFile(folder + "/s3.txt", "third");
    const std::string victim = dir / "files/victim.txt";
    writeFile(victim, "the victim's words");

    auto job = start({"-DDE", dde("encrypt", folder)}, {"MORVEL_PRINT_MESSAGES"});
    ASSERT_TRUE(waitUntil([&] { return writesIn(job->Pid(), folder); })) << job->Output();
    writeFile(folder + "/s1.cxt", "put here meanwhile");
    fs::create_symlink("../victim.txt", folder + "/s3.cxt");

    const std::string report = "encryption: 1 written, 2 skipped, 0 failed\nskipped " + folder +
                               "/s1.cxt: appeared while the job ran; not replaced\nskipped " + folder +
                               "/s3.cxt: appeared while the job ran; not replaced\n";
    ASSERT_TRUE(job->WaitForOutput("ERR " + report)) << job->Output();
    EXPECT_NE(job->Output().find("message=" + report), std::string::npos) << job->Output();
    EXPECT_EQ(readFile(folder + "/s1.cxt"), "put here meanwhile");
    EXPECT_EQ(fs::read_symlink(folder + "/s3.cxt"), "../victim.txt");
    EXPECT_EQ(readFile(victim), "the victim's words");
    EXPECT_EQ(fs::file_size(folder + "/a.bin_mv"), std::size_t{48} << 20);
}

// "Decrypt with Morvel" on a folder: the check warns and never locks a file
// away; a password nothing proved replaces nothing, neither files the check
// can judge nor those it cannot (a short note is one of those: a typo's
// noise of a few bytes passes for text too often).
TEST_F(DesktopActions, TheCheckWarnsAndAPasswordNothingProvedReplacesNothing)
{
    writeSettings(0);
    map = publishPassword(owner);
    std::string diary;
    while (diary.size() < 3000)
        diary += "Dear diary, a long day of plain words.\n";
    const std::string webp = "RIFF\x24\x10\0\0WEBPVP8 " + noise(3000); // a browser's photo saved as .jpg
    const std::string picture = "\xFF\xD8\xFF\xE0" + std::string(3000, 'j');
    const std::string doubt = ": damaged, misnamed or of another password?";
    // Notes of 1, 20, 60 and 100 bytes (a shopping list) under Ext, beside a
    // photo or alone: noise this short passes for text too often to judge.
    const auto notes = [&picture](const char* ext, bool photo) {
        std::string words;
        while (words.size() < 100)
            words += "buy milk, eggs and bread; call the plumber; ";
        std::map<std::string, std::string> files;
        for (const std::size_t size : {1, 20, 60, 100})
            files["todo" + std::to_string(size) + ext] = words.substr(0, size - 1) + "\n";
        if (photo)
            files["photo.jpg"] = picture;
        return files;
    };
    const std::vector<std::string> twoTyposAsked = {"prompt=Enter Password|", " wrong password or algorithm?\n",
                                                    "prompt=Enter Password|", " wrong password or algorithm?\n",
                                                    "prompt=Enter Password|"};
    const std::vector<std::string> threeTyposAsked = {"prompt=Enter Password|",          "message=File [",
                                                      " wrong password or algorithm?\n", "prompt=Enter Password|",
                                                      " wrong password or algorithm?\n", "prompt=Enter Password|",
                                                      " wrong password or algorithm?\n", "prompt=Enter Password|"};

    struct DecryptCase {
        std::string why;
        std::map<std::string, std::string> files; // plain names and bytes, each encrypted beside itself
        bool originalsStay;                       // else only the encrypted copies are there
        const char* passwords;                    // the prompts' answers; none: the block's password serves
        const char* answers;                      // to the questions
        std::string reply;                        // its first line
        std::vector<std::string> said;            // in this order; "{}" stands for the folder
        std::vector<std::string> unsaid;
    };
    std::vector<DecryptCase> cases = {
        {"a misnamed picture alone, decrypted anyway",
         {{"holiday.jpg", webp}},
         false,
         nullptr,
         "YesToAll|Ignore",
         "OK 1 written, 0 skipped, 0 failed",
         {"message=holiday.cpg does not decrypt to a picture: wrong password or algorithm?\n",
          "message=decryption: 1 written, 0 skipped, 0 failed; wrong password or algorithm?\n{}/holiday.jpg: written, "
          "but it does not look like a picture" +
              doubt + "\n"},
         {"prompt="}},
        {"misnamed files among files that prove the password",
         {{"holiday.jpg", webp}, {"diary.txt", diary}, {"sub/doc.pdf", noise(2000)}, {"sub/pic.jpg", picture}},
         false,
         nullptr,
         "YesToAll",
         "OK 4 written, 0 skipped, 0 failed",
         {"message=decryption: 4 written, 0 skipped, 0 failed\n{}/holiday.jpg: written, but it does not look like a "
          "picture" +
          doubt + "\n{}/sub/doc.pdf: written, but it does not look like a PDF" + doubt + "\n"},
         {"prompt=", "wrong password or algorithm?"}},
        {"a typo, Yes to All and Decrypt anyway beside the originals",
         {{"diary.txt", diary}, {"sub/pic.jpg", picture}, {"notes.doc", "notes of a kind no check knows"}},
         true,
         "typo",
         "YesToAll|Ignore",
         "ERR decryption: 0 written, 3 skipped, 0 failed",
         {"prompt=Enter Password|", "message=File [",
          "message=diary.cxt does not decrypt to a text: wrong password or algorithm?\n",
          "skipped {}/sub/pic.jpg: exists and was kept: no file proved the password\n"},
         {"prompt=Retype"}},
        {"files no check can judge, a typo and Yes to All",
         {{"data.dat", "numbers of a kind no check knows"}, {"README", "a name without a kind"}},
         true,
         "typo\ntypx",
         "YesToAll",
         "ERR Cancelled.",
         {"prompt=Enter Password|", "message=File [", "prompt=Retype Password|File: ", "message=Retype Password!\n"},
         {"wrong password or algorithm?"}},
        {"typos over notes alone beside them: asked again or retyped, never replaced",
         notes(".txt", false),
         true,
         "typo\ntypx\nTypo",
         "YesToAll",
         "ERR Cancelled.",
         {"prompt=Enter Password|"},
         {}},
        {"a user's own a.cmp, a name the extension table knows only as an encrypted one",
         {{"a.cmp", noise(300)}},
         false,
         nullptr,
         "YesToAll",
         "OK 1 written, 0 skipped, 0 failed",
         {},
         {"message=", "prompt="}},
    };
    for (const char* ext : {".txt", ".htm", ".rtf"}) {
        cases.push_back({std::string("typos over short ") + ext + " files and a photo beside them",
                         notes(ext, true),
                         true,
                         "typo\ntypx\nTypo",
                         "YesToAll",
                         "ERR Cancelled.",
                         threeTyposAsked,
                         {"prompt=Retype"}});
        cases.push_back({std::string("typos, then the right password, over short ") + ext + " files and a photo",
                         notes(ext, true),
                         false,
                         "typo\ntypx\nsecret",
                         "YesToAll",
                         "OK 5 written, 0 skipped, 0 failed",
                         twoTyposAsked,
                         {"message=File [", "prompt=Retype"}});
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const DecryptCase& c = cases[i];
        SCOPED_TRACE(c.why);
        const std::string folder = dir / ("files/case" + std::to_string(i));
        for (const auto& [name, bytes] : c.files) {
            const std::string plain = folder + "/" + name;
            fs::create_directories(fs::path(plain).parent_path());
            writeFile(plain, bytes);
            libraryCoding(plain, MapOutputName(plain, "", true));
            if (!c.originalsStay)
                fs::remove(plain);
        }
        const std::map<std::string, std::string> before = contents(folder);
        map->SetMapValue("PW", c.passwords ? "" : kPassword);
        map->SetMapValue("PWOK", c.passwords ? "" : "TRUE");
        map->PublishStrings();

        std::vector<std::string> hooks = {"MORVEL_PRINT_MESSAGES", std::string("MORVEL_QUESTION_ANSWER=") + c.answers};
        // A prompt the case does not expect is said and cancelled.
        hooks.push_back(std::string("MORVEL_PASSWORD_ANSWERS=") + (c.passwords ? c.passwords : ""));
        std::vector<const char*> hookNames;
        for (const std::string& hook : hooks)
            hookNames.push_back(hook.c_str());
        auto job = start({"-DDE", dde("decrypt", folder)}, hookNames);
        EXPECT_EQ(job->WaitForExit(), c.reply.starts_with("OK") ? 0 : 1); // its DDE mode runs out
        const std::string& said = job->Output();
        EXPECT_NE(said.find(c.reply + "\n"), std::string::npos) << said;
        std::size_t at = 0;
        for (const std::string& text : c.said) {
            at = said.find(inFolder(text, folder), at);
            EXPECT_NE(at, std::string::npos) << inFolder(text, folder) << "\nnot in\n" << said;
            if (at == std::string::npos)
                break; // the other cases are still to be told
        }
        for (const std::string& text : c.unsaid)
            EXPECT_EQ(said.find(text), std::string::npos) << said;

        if (c.originalsStay) {
            EXPECT_EQ(contents(folder), before) << "nothing replaced, nothing added";
            EXPECT_EQ(block().find("PW=typo"), std::string::npos) << block();
        } else {
            for (const auto& [name, bytes] : c.files)
                EXPECT_EQ(readFile(folder + "/" + name), bytes) << name << " comes back byte for byte";
            EXPECT_NE(block().find("PW=secret\r\n"), std::string::npos) << "the proven password stays";
        }
    }
}

// A subfolder renamed and swapped for a link to another folder while a
// folder job runs is never entered: nothing is read or written there, and
// the reply lists what was left out and why.
TEST_F(DesktopActions, ASubfolderSwappedForALinkMidJobReceivesNothingOutside)
{
    writeSettings(0);
    map = publishPassword(owner);
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "encrypt" : "decrypt");
        const std::string folder = dir / (encrypt ? "files/Plain" : "files/Coded");
        const std::string elsewhere = dir / (encrypt ? "files/elsewhere-plain" : "files/elsewhere-coded");
        const std::string ext = encrypt ? ".txt" : ".cxt";
        fs::create_directories(folder + "/sub");
        fs::create_directories(elsewhere);
        // Long enough to code for the folder to be swapped meanwhile; of a
        // kind no check knows, so it neither proves nor refutes the password.
        writeFile(folder + (encrypt ? "/a.dat" : "/a.dat_mv"), std::string(std::size_t{48} << 20, 'a'));
        writeFile(folder + "/sub/b.txt", "words of b\n");
        if (!encrypt) {
            libraryCoding(folder + "/sub/b.txt", folder + "/sub/b.cxt");
            fs::remove(folder + "/sub/b.txt");
        }
        // The same name in the other folder: the job would find it there.
        writeFile(elsewhere + "/b" + ext, "not the job's\n");
        const std::map<std::string, std::string> outside = contents(elsewhere);

        auto job = start({"-DDE", dde(encrypt ? "encrypt" : "decrypt", folder)}, {"MORVEL_PRINT_MESSAGES"});
        ASSERT_TRUE(waitUntil([&] { return writesIn(job->Pid(), folder); })) << job->Output();
        fs::rename(folder + "/sub", folder + "/sub.moved");
        fs::create_directory_symlink(elsewhere, folder + "/sub");

        const std::string reply = std::string("ERR ") + (encrypt ? "en" : "de") +
                                  "cryption: 1 written, 1 skipped, 0 failed\nskipped " + folder + "/sub/b" + ext +
                                  ": its folder was swapped for a link while the job ran; not entered\n";
        ASSERT_TRUE(job->WaitForOutput(reply)) << job->Output();
        EXPECT_EQ(contents(elsewhere), outside);
        EXPECT_FALSE(fs::exists(folder + "/sub.moved/b" + std::string(encrypt ? ".cxt" : ".txt")));
        // The next run serves its own macro.
        EXPECT_EQ(job->WaitForExit(), 1);
    }
}

// The tree renamed while a folder job codes its first, big file: the job
// goes on inside the moved tree, and nothing is made at its old name.
TEST_F(DesktopActions, ATreeRenamedMidJobIsFollowedAndNothingIsMadeAtItsOldName)
{
    writeSettings(0);
    map = publishPassword(owner);
    const std::map<std::string, std::string> words = {{"sub/b", "words of b\n"}, {"sub/deep/c", "words of c\n"}};
    for (const bool encrypt : {true, false}) {
        SCOPED_TRACE(encrypt ? "encrypt" : "decrypt");
        const std::string folder = dir / (encrypt ? "files/PlainTree" : "files/CodedTree");
        const std::string moved = folder + "-moved";
        fs::create_directories(folder + "/sub/deep");
        // Long enough to code for the tree to be renamed meanwhile.
        writeFile(folder + (encrypt ? "/a.dat" : "/a.dat_mv"), std::string(std::size_t{48} << 20, 'a'));
        std::map<std::string, std::string> expected;
        for (const auto& [name, text] : words) {
            writeFile(folder + "/" + name + ".txt", text);
            expected[name] = encrypt ? libraryCoding(folder + "/" + name + ".txt", dir / "expected") : text;
            if (!encrypt) {
                libraryCoding(folder + "/" + name + ".txt", folder + "/" + name + ".cxt");
                fs::remove(folder + "/" + name + ".txt");
            }
        }

        auto job = start({"-DDE", dde(encrypt ? "encrypt" : "decrypt", folder)}, {"MORVEL_PRINT_MESSAGES"});
        ASSERT_TRUE(waitUntil([&] { return writesIn(job->Pid(), folder); })) << job->Output();
        fs::rename(folder, moved);

        ASSERT_TRUE(job->WaitForOutput("OK 3 written, 0 skipped, 0 failed\n")) << job->Output();
        EXPECT_EQ(job->WaitForExit(), 0);
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder))) << "made anew at the old name";
        for (const auto& [name, bytes] : expected)
            EXPECT_EQ(readFile(moved + "/" + name + (encrypt ? ".cxt" : ".txt")), bytes) << name;
        EXPECT_EQ(fs::file_size(moved + (encrypt ? "/a.dat_mv" : "/a.dat")), std::size_t{48} << 20);
    }
}

// A parent of the tree renamed and a link to another folder put in its
// place while "Overwrite?" is open: the answer changes nothing of where the
// job writes, and nothing reaches the other folder.
TEST_F(DesktopActions, AParentSwappedForALinkWhileAskedSendsNothingElsewhere)
{
    writeSettings(0);
    map = publishPassword(owner);
    std::string diary;
    while (diary.size() < 3000)
        diary += "Dear diary, a long day of plain words.\n";
    const std::string photo = "\xFF\xD8\xFF\xE0" + std::string(3000, 'j');
    const std::string tree = dir / "files/q/p/tree";
    fs::create_directories(tree);
    writeFile(tree + "/photo.jpg", photo);
    libraryCoding(tree + "/photo.jpg", tree + "/photo.cpg");
    writeFile(tree + "/photo.jpg", "\xFF\xD8\xFF\xE0 an older photo");
    writeFile(tree + "/diary.txt", diary);
    libraryCoding(tree + "/diary.txt", tree + "/diary.cxt");
    fs::remove(tree + "/diary.txt");
    const std::string elsewhere = dir / "files/elsewhere";
    fs::create_directories(elsewhere + "/tree");
    writeFile(elsewhere + "/tree/photo.jpg", "another folder's photo");
    const std::map<std::string, std::string> outside = contents(elsewhere);

    const std::string go = dir / "answer-now";
    const std::string hold = "MORVEL_QUESTION_HOLD=" + go;
    auto job = start({"-DDE", dde("decrypt", tree)},
                     {"MORVEL_PRINT_MESSAGES", "MORVEL_QUESTION_ANSWER=YesToAll", hold.c_str()});
    ASSERT_TRUE(job->WaitForOutput("message=File [" + tree + "/photo.jpg] already exists. Overwrite?"))
        << job->Output();
    fs::rename(dir / "files/q/p", dir / "files/q/p-moved");
    fs::create_directory_symlink(elsewhere, dir / "files/q/p");
    writeFile(go, "");

    ASSERT_TRUE(job->WaitForOutput("OK 2 written, 0 skipped, 0 failed\n")) << job->Output();
    EXPECT_EQ(contents(elsewhere), outside);
    EXPECT_EQ(readFile(dir / "files/q/p-moved/tree/photo.jpg"), photo);
    EXPECT_EQ(readFile(dir / "files/q/p-moved/tree/diary.txt"), diary);
}

// A disk that fails once to say which file a name holds, at each look in
// turn: c.doc encrypted beside an older, plain c.doc_mv with "Yes to All".
// What cannot be told is passed over and listed, never taken for the job's
// own; no byte of either file is lost, and c.doc_mv is replaced only once
// its bytes are in c.doc_mv_mv.
TEST_F(DesktopActions, AnIdentityThatCannotBeReadLosesNoByte)
{
    writeSettings(0);
    map = publishPassword(owner);
    const std::string newer = "the new document's words\n";
    const std::string older = "an older document, plain\n";
    writeFile(dir / "newer", newer);
    writeFile(dir / "older", older);
    const std::string newerCoded = libraryCoding(dir / "newer", dir / "expected");
    const std::string olderCoded = libraryCoding(dir / "older", dir / "expected");
    const std::string preload = std::string("LD_PRELOAD=") + MORVEL_IDENTITY_FAILER;
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asanHook =
        std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0";
    bool failedOne = true;
    int failing = 1;
    for (; failedOne && failing <= 60; ++failing) {
        SCOPED_TRACE("look " + std::to_string(failing) + " fails");
        const std::string folder = dir / ("files/Docs" + std::to_string(failing));
        fs::create_directories(folder);
        writeFile(folder + "/c.doc", newer);
        writeFile(folder + "/c.doc_mv", older);
        const std::string log = dir / ("looks" + std::to_string(failing) + ".log");
        const std::vector<std::string> hooks = {"MORVEL_PRINT_MESSAGES",
                                                "MORVEL_QUESTION_ANSWER=YesToAll",
                                                "MORVEL_TEST_STATX_FOLDER=" + folder,
                                                "MORVEL_TEST_STATX_FAIL=" + std::to_string(failing),
                                                "MORVEL_TEST_STATX_LOG=" + log,
                                                preload,
                                                asanHook};
        std::vector<const char*> hookNames;
        for (const std::string& hook : hooks)
            hookNames.push_back(hook.c_str());
        auto job = start({"-DDE", dde("encrypt", folder)}, hookNames);
        job->WaitForExit();
        const std::string& said = job->Output();
        failedOne = fs::exists(log) && readFile(log).find(" failed\n") != std::string::npos;

        std::map<std::string, std::string> left = contents(folder);
        EXPECT_EQ(left["c.doc"], newer) << said;
        if (left["c.doc_mv"] != older) {
            EXPECT_EQ(left["c.doc_mv"], newerCoded) << said;
            EXPECT_EQ(left["c.doc_mv_mv"], olderCoded) << "the older bytes are lost\n" << said;
        }
        if (left.contains("c.doc_mv_mv")) {
            EXPECT_EQ(left["c.doc_mv_mv"], olderCoded) << said;
        }
        left.erase("c.doc");
        left.erase("c.doc_mv");
        left.erase("c.doc_mv_mv");
        EXPECT_TRUE(left.empty()) << left.begin()->first << " left\n" << said;
        EXPECT_EQ(said.find("written by this job"), std::string::npos) << said;
        if (!failedOne) {
            EXPECT_NE(said.find("OK 2 written, 0 skipped, 0 failed\n"), std::string::npos) << said;
        }
    }
    EXPECT_FALSE(failedOne) << "more looks than the table tries";
    EXPECT_GT(failing, 3) << "too few looks to fail";
}

// "Decrypt with Morvel" with a typo that nothing proves, decrypted anyway:
// the password is withdrawn from the shared block, and not a byte of it is
// left in the block's file behind the shorter values.
TEST_F(DesktopActions, APasswordNothingProvedLeavesNoByteInTheBlock)
{
    writeSettings(0);
    const std::string folder = dir / "files/Papers";
    fs::create_directories(folder);
    writeFile(folder + "/scan.pdf", noise(2000));
    libraryCoding(folder + "/scan.pdf", folder + "/scan.cdf");
    fs::remove(folder + "/scan.pdf");
    map = std::make_unique<TShareMap>(&owner);
    OpenInstanceMap(*map);
    window = start({}, {"MORVEL_PRINT_MESSAGES", "MORVEL_QUESTION_ANSWER=Ignore", "MORVEL_PASSWORD_ANSWERS=typo"});
    ASSERT_TRUE(waitUntil([this] { return map->InstanceCount() == 2; }));
    ASSERT_TRUE(waitUntil([this] { return fs::exists(dir / ("run/" + PerDisplayName("morvel-System"))); }));

    auto client = start(action("decrypt", folder));
    EXPECT_EQ(client->WaitForExit(), 0);
    EXPECT_TRUE(client->Output().starts_with("OK 1 written, 0 skipped, 0 failed\n")) << client->Output();
    EXPECT_EQ(readFile(folder + "/scan.pdf").size(), 2000u);
    EXPECT_EQ(block().find("PW="), std::string::npos) << block();
    EXPECT_EQ(readFile(dir / ("run/" + InstanceMapName())).find("typo"), std::string::npos);
}

// Another program takes the agreed name at each step of the replace: what
// it put there is put back or kept under a visible name, never deleted, and
// the reply says where it is. A file system without an exchange of two names
// (a FUSE mount) has the agreed file moved aside and the output linked
// without replacing: a file put at the name in between is never overwritten.
struct TNameTaking {
    const char* what;
    bool onFuse;      // the files on a bindfs mount, which has no exchange
    bool late;        // the writer leaves the exchange alone, takes after it
    const char* kept; // the end of the reply's line
    int least;        // files the writer put at least
};

class NameTaking : public DesktopActions, public ::testing::WithParamInterface<TNameTaking> {
protected:
    std::string mounted;

    void TearDown() override
    {
        if (!mounted.empty()) {
            const std::string unmount = "fusermount -u '" + mounted + "' 2>/dev/null || umount '" + mounted + "'";
            EXPECT_EQ(std::system(unmount.c_str()), 0);
        }
        DesktopActions::TearDown();
    }

    // The folder the files go in: on the mount when the case asks for one.
    std::string folder()
    {
        if (!GetParam().onFuse)
            return dir / "files";
        fs::create_directories(dir / "store");
        fs::create_directories(dir / "files/mount");
        const std::string mount = dir / "files/mount";
        const std::string command = "bindfs '" + (dir / "store") + "' '" + mount + "' 2>/dev/null";
        if (std::system("command -v bindfs >/dev/null") != 0 || std::system(command.c_str()) != 0)
            return {};
        mounted = mount;
        return mount;
    }
};

TEST_P(NameTaking, AWriterTakingTheNameAtEachStepLosesNothing)
{
    const std::string files = folder();
    if (files.empty())
        GTEST_SKIP() << "no FUSE mount can be made here";
    writeSettings(0);
    map = publishPassword(owner);
    const std::string plain = files + "/e.txt";
    const std::string target = files + "/e.cxt";
    writeFile(plain, "the words to encrypt\n");
    writeFile(target, "the older file the user agreed to replace");
    const std::string log = dir / "taken.log";
    const std::string name = "MORVEL_TEST_TAKE_NAME=" + target;
    const std::string logHook = "MORVEL_TEST_TAKE_LOG=" + log;
    const std::string preload = std::string("LD_PRELOAD=") + MORVEL_NAME_TAKER;
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The shim is loaded before a sanitized program's runtime.
    const std::string asanHook =
        std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0";
    const char* late = GetParam().late ? "MORVEL_TEST_TAKE_LATE=1" : "MORVEL_TEST_TAKE_EARLY=1";
    auto job = start({"-DDE", dde("encrypt", plain)},
                     {"MORVEL_PRINT_MESSAGES", "MORVEL_QUESTION_ANSWER=YesToAll", name.c_str(), logHook.c_str(),
                      preload.c_str(), asanHook.c_str(), late});
    const std::string reply = "ERR encryption: 0 written, 1 skipped, 0 failed\nskipped " + target +
                              ": appeared while the job ran; not replaced" + inFolder(GetParam().kept, target) + "\n";
    ASSERT_TRUE(job->WaitForOutput(reply)) << job->Output();

    std::vector<std::string> kept;
    for (const auto& [file, bytes] : contents(files))
        kept.push_back(bytes);
    const auto holds = [&kept](const std::string& bytes) {
        return std::find(kept.begin(), kept.end(), bytes) != kept.end();
    };
    EXPECT_TRUE(holds("the older file the user agreed to replace"));
    EXPECT_TRUE(holds("the words to encrypt\n"));
    std::istringstream put(readFile(log));
    int count = 0;
    for (std::string line; std::getline(put, line); ++count)
        EXPECT_TRUE(holds(line)) << line << " was deleted";
    EXPECT_GE(count, GetParam().least);
    for (const auto& entry : fs::directory_iterator(files))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(DesktopActions, NameTaking, ::testing::Values(
    // what                       FUSE   late   the reply's end                                        least
    TNameTaking{"WithAnExchange",    false, false, ". The file that took its name meanwhile is kept as {}.kept", 2},
    TNameTaking{"BeforeTheLastLook", true,  false, "",                                                     1},
    TNameTaking{"WhileItIsPlaced",   true,  true,  ". The file that took its name meanwhile is kept as {}.kept", 2}),
    [](const auto& info) { return std::string(info.param.what); });
// clang-format on

} // namespace
} // namespace morvel::test
