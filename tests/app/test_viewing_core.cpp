// Viewing without a window: the pane each file goes to, what the status
// panels and the caption say about it, the plain bytes it opens to (in
// memory only), and the page engine's requests answered from memory.

#include "app/core/off_gui_thread.h"
#include "app/core/version.h"
#include "app/core/viewing_core.h"
#include "crypto/stream.h"
#include "tests/app/shared_values.h"
#include "tests/app/view_fixture.h"
#include "components/base/file_utils.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include <filesystem>
#include <map>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

// Every file under Folder with its bytes.
std::map<std::string, std::string> folderContents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[entry.path().string()] = entry.is_regular_file() ? readFile(entry.path().string()) : "<folder>";
    return files;
}

struct CoreCase {
    const char* file;     // under the scratch folder
    const char* password; // "": none, and the prompt is cancelled
    TPaneKind kind;       // None: nothing opens
    const char* crypted;  // status panel 2
    const char* plain;    // the plain file whose bytes it opens to; "": none
};

void PrintTo(const CoreCase& c, std::ostream* os)
{
    *os << c.file << " (" << c.password << ")";
}

// clang-format off
const CoreCase kCases[] = {
    {"plain/a.txt",    kPassword, TPaneKind::Text,    "not crypted", "plain/a.txt"},
    {"enc/a.cxt",      kPassword, TPaneKind::Text,    "crypted",     "plain/a.txt"},
    {"plain/a.rtf",    kPassword, TPaneKind::Rtf,     "not crypted", "plain/a.rtf"},
    {"enc/a.ctf",      kPassword, TPaneKind::Rtf,     "crypted",     "plain/a.rtf"},
    {"plain/pic.jpg",  kPassword, TPaneKind::Picture, "not crypted", "plain/pic.jpg"},
    {"enc/pic.cpg",    kPassword, TPaneKind::Picture, "crypted",     "plain/pic.jpg"},
    {"plain/pic.bmp",  kPassword, TPaneKind::Picture, "not crypted", "plain/pic.bmp"},
    {"enc/pic.cmp",    kPassword, TPaneKind::Picture, "crypted",     "plain/pic.bmp"},
    {"plain/doc.pdf",  kPassword, TPaneKind::Pdf,     "not crypted", "plain/doc.pdf"},
    {"enc/doc.cdf",    kPassword, TPaneKind::Pdf,     "crypted",     "plain/doc.pdf"},
    {"plain/page.htm", kPassword, TPaneKind::Html,    "not crypted", ""},
    {"enc/page.chtm",  kPassword, TPaneKind::Html,    "crypted",     ""},
    {"plain/photo",    kPassword, TPaneKind::Picture, "not crypted", "plain/pic.jpg"},
    {"plain/a.txt",    "",        TPaneKind::Text,    "not crypted", "plain/a.txt"},
    {"enc/a.cxt",      "",        TPaneKind::None,    "",            ""},
};
// clang-format on

class ViewingCore : public ::testing::TestWithParam<CoreCase> {
protected:
    ScratchFolder dir;
    TViewingCore core;
    int prompts = 0;
    std::vector<TFileStatus> taken;

    std::string at(const std::string& name) const { return dir / name; }

    // Plain (in the scratch folder) encrypted to Encrypted with the test's key.
    void encrypt(const std::string& plain, const std::string& encrypted) const
    {
        THashManager hashes;
        TCipherManager ciphers;
        ciphers.SetHashManager(&hashes);
        hashes.SetAlgorithm(kHashName);
        ciphers.SetAlgorithm(kCipherName);
        ciphers.InitKey(kPassword);
        ciphers.EncodeFileTo(at(plain), at(encrypted));
    }

    void SetUp() override
    {
        fs::create_directories(dir / "plain");
        fs::create_directories(dir / "enc");
        writeFile(at("plain/a.txt"), kText);
        writeFile(at("plain/a.rtf"), kRtf);
        writeFile(at("plain/pic.jpg"), pictureBytes("JPG", 64, 48));
        writeFile(at("plain/photo"), pictureBytes("JPG", 64, 48));
        writeFile(at("plain/pic.bmp"), pictureBytes("BMP", 32, 16));
        writeFile(at("plain/doc.pdf"), pdfBytes());
        writeFile(at("plain/page.htm"), "<html><body><img src=\"pic.jpg\">page</body></html>");
        for (const char* name : {"a.txt", "a.rtf", "pic.jpg", "pic.bmp", "doc.pdf", "page.htm"})
            encrypt(std::string("plain/") + name, "enc/" + MapOutputName(name, "", true));

        core.Session().SetWorkDir(dir / "work");
        core.Session().HashManager1().SetAlgorithm(kHashName);
        core.Session().CipherManager1().SetAlgorithm(kCipherName);
        QObject::connect(&core, &TViewingCore::PasswordWanted, [this] { ++prompts; });
        QObject::connect(&core, &TViewingCore::CurrentFileTaken,
                         [this](const TFileStatus& status) { taken.push_back(status); });
    }
};

TEST_P(ViewingCore, OpensToThePanesKindAndPlainBytesInMemoryOnly)
{
    const CoreCase& c = GetParam();
    core.Session().SetPassword(c.password);
    const auto before = folderContents(dir.path());
    const std::string name = at(c.file);

    const std::optional<TOpenedFile> opened = core.Open(name);

    EXPECT_EQ(prompts, *c.password ? 0 : (IsEncryptedName(name) ? 1 : 0));
    if (c.kind == TPaneKind::None) {
        EXPECT_FALSE(opened);
        EXPECT_EQ(core.CurrentFile(), "");
        EXPECT_TRUE(taken.empty());
    } else {
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->kind, c.kind);
        EXPECT_EQ(core.CurrentKind(), c.kind);
        EXPECT_EQ(core.CurrentFile(), name);
        EXPECT_EQ(opened->bytes.view(), *c.plain ? readFile(at(c.plain)) : "");
        ASSERT_EQ(taken.size(), 1u);
        const QString shortName = QString::fromStdString(ExtractFileName(name));
        EXPECT_EQ(taken[0].path, QString::fromStdString(name));
        EXPECT_EQ(taken[0].name, shortName);
        EXPECT_EQ(taken[0].crypted, QString::fromLatin1(c.crypted));
        EXPECT_EQ(taken[0].caption, QString::fromLatin1(kVersionCaption) + " - " + shortName);
    }
    // Nothing was written anywhere: not in the work folder, not beside.
    EXPECT_EQ(folderContents(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Files, ViewingCore, ::testing::ValuesIn(kCases));

using ViewingCoreEvents = ViewingCore;

TEST_F(ViewingCoreEvents, AnEncryptedPageAndItsPicturesComeFromMemory)
{
    core.Session().SetPassword(kPassword);
    const auto before = folderContents(dir.path());
    std::string folder;
    QObject::connect(&core, &TViewingCore::PageFolderChanged, [&](const std::string& f) { folder = f; });

    const std::string page = core.OpenPage(at("enc/page.chtm"), true);
    EXPECT_EQ(page, at("enc/page.htm"));
    EXPECT_EQ(folder, at("enc"));
    std::string text;
    ASSERT_TRUE(core.OnFileRequest(page, &text));
    EXPECT_EQ(text, readFile(at("plain/page.htm")));
    EXPECT_TRUE(core.OnFileRequest(at("enc/pic.jpg"), nullptr)); // its sibling stands for it
    EXPECT_FALSE(core.OnFileRequest(at("plain/a.txt"), &text));  // read as it is
    // Every picture of the page under the one key, resolved in its folder.
    for (int i = 0; i < 3; ++i) {
        const htmlview::TImageAnswer answer = core.OnImageRequest("pic.jpg");
        ASSERT_EQ(answer.Kind, htmlview::TImageAnswer::iaBytes);
        EXPECT_EQ(answer.Bytes.view(), readFile(at("plain/pic.jpg")));
    }
    EXPECT_EQ(core.OnImageRequest("none.jpg").Kind, htmlview::TImageAnswer::iaNone);
    EXPECT_EQ(core.OnImageRequest(at("plain/pic.bmp")).Bytes.view(), readFile(at("plain/pic.bmp")));
    EXPECT_EQ(core.ShownFile(page), at("enc/page.chtm"));
    EXPECT_EQ(core.ShownFile(""), core.CurrentFile());
    EXPECT_EQ(folderContents(dir.path()), before);
}

// A big encrypted text is decrypted on a thread of its own while the
// caller's timers keep firing; its bytes come out exact.
TEST_F(ViewingCoreEvents, ABigFileIsDecryptedWhileTheCallersTimersFire)
{
    std::string text;
    for (int i = 0; text.size() < 6'000'000; ++i)
        text += "line " + std::to_string(i) + " of a text too long to decrypt at once\n";
    writeFile(at("plain/big.txt"), text);
    encrypt("plain/big.txt", "enc/big.cxt");
    core.Session().SetPassword(kPassword);

    int ticksWhileWaiting = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ticksWhileWaiting += WaitingOffGuiThread() ? 1 : 0; });
    tick.start(1);
    const std::optional<TOpenedFile> opened = core.Open(at("enc/big.cxt"));
    tick.stop();

    EXPECT_GT(ticksWhileWaiting, 0);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->kind, TPaneKind::Text);
    EXPECT_TRUE(opened->bytes.view() == text) << "the plain bytes, exactly";
}

// A text longer than the text pane can show is read and decrypted no further
// than the bytes that can give its characters, and a character cut there
// goes; a file whose bytes tell another kind is still read whole.
TEST_F(ViewingCoreEvents, AHugeTextIsReadOnlyAsFarAsThePaneShows)
{
    const std::size_t size = kTextPaneBytes + 4'000'000;
    std::string head = "words\n";
    head.resize(kTextPaneBytes - 1 - 4096, 'w');
    const auto huge = [&](const std::string& name, const std::string& start) {
        std::ofstream out(at(name), std::ios::binary);
        out << start;
        out.seekp(static_cast<std::streamoff>(kTextPaneBytes - 1));
        out << "\xE6\x97\xA5"; // one character across the end of the budget
        out.seekp(static_cast<std::streamoff>(size - 1));
        out << 'x';
    };
    huge("plain/huge.txt", head);
    huge("plain/huge", head);
    huge("plain/huge-pdf", "%PDF-1.4\n");
    encrypt("plain/huge.txt", "enc/huge.cxt");
    core.Session().SetPassword(kPassword);
    struct Case {
        const char* file;
        TPaneKind kind;
        std::size_t read;
        const char* starts;
        bool inPart; // the file holds more than was read
    };
    for (const Case& c : {Case{"plain/huge.txt", TPaneKind::Text, kTextPaneBytes - 1, "words\n", true},
                          Case{"plain/huge", TPaneKind::Text, kTextPaneBytes - 1, "words\n", true},
                          Case{"enc/huge.cxt", TPaneKind::Text, kTextPaneBytes - 1, "words\n", true},
                          Case{"plain/huge-pdf", TPaneKind::Pdf, size, "%PDF", false},
                          Case{"plain/a.txt", TPaneKind::Text, std::strlen(kText), kText, false}}) {
        SCOPED_TRACE(c.file);
        const std::optional<TOpenedFile> opened = core.Open(at(c.file));
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->kind, c.kind);
        EXPECT_EQ(opened->bytes.size(), c.read);
        EXPECT_TRUE(opened->bytes.view().starts_with(c.starts));
        EXPECT_EQ(opened->readInPart, c.inPart);
        EXPECT_EQ(core.CurrentReadInPart(), c.inPart);
    }
}

// What the status bar says of a cut text: its length when the whole text
// was read, else more than the characters of the part read.
TEST(ViewingCoreNotes, ACutTextSaysItsLengthOrMoreThanThePartRead)
{
    struct Case {
        qsizetype shown;
        qsizetype offered;
        bool readInPart;
        const char* says;
    };
    const Case cases[] = {
        {16'777'215, 16'781'312, false, "showing the first 16,777,215 of 16,781,312 characters"},
        {16'777'215, 67'108'860, true, "showing the first 16,777,215 of more than 67,108,860 characters"},
        {16'777'215, 16'777'215, true, "showing the first 16,777,215 of more than 16,777,215 characters"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TViewingCore::CutTextNote(c.shown, c.offered, c.readInPart), QString::fromLatin1(c.says));
}

// A view is one at a time: the signals of a view under way cannot start
// another, and an error on the way leaves the next one free to start.
TEST_F(ViewingCoreEvents, ViewsComeOneAtATime)
{
    core.Session().SetPassword(kPassword);
    std::vector<std::string> texts;
    bool nested = true;
    bool fail = false;
    QObject::connect(&core, &TViewingCore::ShowText, [&](const SecureBuffer& bytes, const std::string&) {
        texts.emplace_back(bytes.view());
        nested = core.View(at("plain/a.txt"));
        if (fail)
            throw std::runtime_error("the pane failed");
    });
    EXPECT_TRUE(core.View(at("enc/a.cxt")));
    EXPECT_FALSE(nested);
    EXPECT_EQ(texts, std::vector<std::string>{kText});
    fail = true;
    EXPECT_THROW(core.View(at("enc/a.cxt")), std::runtime_error);
    EXPECT_FALSE(core.Viewing());
    fail = false;
    EXPECT_TRUE(core.View(at("plain/a.txt")));
    // What the other thread throws reaches the caller.
    EXPECT_THROW(RunOffGuiThread([] { throw EFileOpenError("gone"); }), EFileOpenError);
    EXPECT_FALSE(WaitingOffGuiThread());
}

// An encrypted page is decrypted when it is viewed, with the other files
// off the caller's thread; the engine's first request of it takes those
// bytes, and they are not kept after the view.
TEST_F(ViewingCoreEvents, AViewedEncryptedPageIsDecryptedWithTheView)
{
    core.Session().SetPassword(kPassword);
    std::string first, second;
    bool served = false;
    QObject::connect(&core, &TViewingCore::ShowPage, [&](const std::string& page) {
        fs::rename(at("enc/page.chtm"), at("enc/page.moved"));
        served = core.OnFileRequest(page, &first);
    });
    ASSERT_TRUE(core.View(at("enc/page.chtm")));
    EXPECT_TRUE(served);
    EXPECT_EQ(first, readFile(at("plain/page.htm")));
    EXPECT_ANY_THROW(core.OnFileRequest(at("enc/page.htm"), &second)) << "a second request decrypts again";
}

TEST_F(ViewingCoreEvents, ALinkIsFollowedShownOrSaidMissing)
{
    writeFile(at("plain/README"), "read me");
    fs::copy_file(at("enc/a.cxt"), at("enc/NOTES_mv"));
    core.SetPageFolder(at("start"));
    struct Link {
        const char* target;
        TLinkStep::TKind kind;
        const char* file;   // the step's file
        const char* folder; // the page folder after it
    };
    const Link links[] = {
        {"plain/page.htm", TLinkStep::Follow, "plain/page.htm", "plain"},
        {"enc/page.htm", TLinkStep::Follow, "enc/page.htm", "enc"}, // its encrypted sibling stands for it
        {"plain/gone.htm", TLinkStep::Missing, "plain/gone.htm", "enc"},
        {"plain/README", TLinkStep::View, "plain/README", "enc"},
        {"enc/NOTES", TLinkStep::View, "enc/NOTES_mv", "enc"},
    };
    for (const Link& link : links) {
        const TLinkStep step = core.FollowLink(at(link.target));
        EXPECT_EQ(step.kind, link.kind) << link.target;
        EXPECT_EQ(step.file, at(link.file)) << link.target;
        EXPECT_EQ(core.PageFolder(), at(link.folder)) << link.target;
    }
}

TEST_F(ViewingCoreEvents, AnotherKeyDecryptsUnderTheNewKey)
{
    core.OpenPage(at("enc/page.chtm"), true);
    const std::string plainPicture = readFile(at("plain/pic.jpg"));
    struct Step {
        const char* password;
        const char* cipher;
        bool plain;
    };
    const Step steps[] = {{kPassword, kCipherName, true},
                          {"wrong", kCipherName, false},
                          {kPassword, kCipherName, true},
                          {kPassword, "Rijndael", false},
                          {kPassword, kCipherName, true}};
    for (const Step& step : steps) {
        core.Session().SetPassword(step.password);
        core.Session().CipherManager1().SetAlgorithm(step.cipher);
        EXPECT_EQ(core.OnImageRequest("pic.jpg").Bytes.view() == plainPicture, step.plain)
            << step.password << " " << step.cipher;
    }
}

TEST(ViewingCoreKeys, TakesAndOffersTheKeysThroughTheSharedValues)
{
    TViewingCore core;
    test::SharedValues shared;
    shared.instances = 1;
    shared.values = {{"PW", "theirs"}, {"mHA", "Message Digest 4"}, {"mCA", "Blowfish"}};
    EXPECT_TRUE(core.SharedKeys().Password.empty()) << "alone: no values";
    core.SetSharedValues(&shared);
    core.TakeSharedKeys();
    EXPECT_EQ(core.Session().Password().view(), "theirs");
    EXPECT_EQ(core.SharedHashName(), "Message Digest 4");
    EXPECT_EQ(core.SharedCipherName(), "Blowfish");

    core.PublishKeys({"Secure Hash Algorithm 1", "Rijndael", SecureBuffer(std::string_view("mine"))});
    EXPECT_EQ(shared.values["PW"], "mine");
    EXPECT_EQ(shared.values["mHA"], "Secure Hash Algorithm 1");
    EXPECT_EQ(shared.values["mCA"], "Rijndael");
    EXPECT_EQ(shared.published, 1);

    core.Session().HashManager1().SetAlgorithm("Message Digest 4");
    core.Session().CipherManager1().SetAlgorithm("Twofish");
    core.PublishAlgorithms();
    EXPECT_EQ(shared.values["PW"], "mine") << "the algorithms only";
    EXPECT_EQ(shared.values["mHA"], "Message Digest 4");
    EXPECT_EQ(shared.values["mCA"], "Twofish");
    EXPECT_EQ(shared.published, 2);

    shared.open = false;
    core.PublishKeys({"Secure Hash Algorithm 1", "Rijndael", SecureBuffer(std::string_view("other"))});
    core.PublishAlgorithms();
    EXPECT_EQ(shared.values["PW"], "mine");
    EXPECT_EQ(shared.published, 2);
    EXPECT_TRUE(core.SharedKeys().Password.empty());
}

} // namespace
} // namespace morvel::test
