// The DDE commands run by the main window: coding beside the named file or
// folder, and the password prompts when no password is known.

#include "tests/app/view_fixture.h"

#include "app/window/share_map_values.h"
#include "components/widgets/share_map/share_map.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <optional>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

class DdeCommand : public ViewFixture {
protected:
    // Taken from the front, one per password prompt; once empty, any further prompt is rejected.
    std::deque<const char*> entries; // the prompts' answers in turn; nullptr: Cancel
    std::vector<QString> captions;
    MemoryRuntimeFolder runtime{dir / "run"};
    std::optional<RuntimeFolderInUse> runtimeInUse; // once the test shares a block

    void SetUp() override
    {
        ViewFixture::SetUp();
        // A dialog that is not a TPasswordDlg, or a prompt after the queue has run out, is
        // rejected without being counted or its title recorded.
        SetModalRunner([this](QDialog& dialog) {
            auto* prompt = qobject_cast<TPasswordDlg*>(&dialog);
            if (!prompt || entries.empty())
                return static_cast<int>(QDialog::Rejected);
            ++prompts;
            captions.push_back(prompt->windowTitle());
            const char* entry = entries.front();
            entries.pop_front();
            if (!entry)
                return static_cast<int>(QDialog::Rejected);
            // The hash and cipher are picked by name on every accepted prompt, so each prompt
            // codes with the same algorithms whatever the boxes held before.
            prompt->Password->setText(QString::fromLatin1(entry));
            prompt->CB_HashAlgo->setCurrentText(QString::fromLatin1(kHashName));
            prompt->CB_CipherAlgo->setCurrentText(QString::fromLatin1(kCipherName));
            return static_cast<int>(QDialog::Accepted);
        });
    }

    std::string run(const std::string& macro) { return form->RunDdeCommand({macro}); }

    static std::string macro(const char* verb, const std::string& path)
    {
        // For example, macro("encrypt", "/s/a.txt") gives [encrypt("/s/a.txt")]; the path goes in
        // as it stands, with no quote doubled, which the wrong-message cases rely on.
        return std::string("[") + verb + "(\"" + path + "\")]";
    }

    // What the library makes of File under Password.
    std::string libraryCoding(const std::string& file, const char* password)
    {
        // The library's output passes through a scratch file that is removed after reading, so the
        // comparison is byte for byte and nothing is left beside the plain folder.
        const std::string out = dir / "expected";
        encrypt(file, out, password);
        std::string bytes = readFile(out);
        fs::remove(out);
        return bytes;
    }

    // The shared block of a private runtime folder, with a password in it.
    void openSharedMap()
    {
        // The private runtime folder is taken before the map opens, so the block lands under
        // dir/run, where sharedBlock reads it.
        runtimeInUse.emplace(dir / "run");
        TShareMap& map = *form->ShareMap1();
        map.CloseMap(); // opened under a name of its own when the window showed
        map.SetMapName(InstanceMapName());
        map.SetMaxSize(4096);
        // With auto-synchronize off, the values below reach the block only at PublishStrings, so
        // the block holds all three at once.
        map.SetAutoSynchronize(false);
        map.OpenMap();
        map.SetMapValue("PW", "before");
        map.SetMapValue("mHA", "Secure Hash Algorithm 1");
        map.SetMapValue("mCA", "RC6");
        map.PublishStrings();
    }

    std::string sharedBlock() const
    {
        const std::string text = readFile(dir / ("run/" + InstanceMapName()));
        // The block is read only up to the first NUL, so bytes past the written values never
        // affect a comparison.
        return text.substr(0, text.find('\0'));
    }
};

TEST_F(DdeCommand, DecryptsBesideTheFileWithTheKnownPassword)
{
    form->SetCurrentPassword(kPassword);
    // A reply counts the job's written, skipped and failed files; a decrypt with a known password
    // needs no prompt.
    EXPECT_EQ(run(macro("decrypt", enc("pic.cpg"))), "OK 1 written, 0 skipped, 0 failed");
    EXPECT_EQ(readFile(enc("pic.jpg")), readFile(plain("pic.jpg")));
    EXPECT_EQ(prompts, 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(DdeCommand, EncryptsAFolderBesideItsSources)
{
    form->SetCurrentPassword(kPassword);
    // Confirming the password here keeps encryption from asking for a retype.
    form->Core().Session().ConfirmPassword(); // retyped before
    EXPECT_TRUE(run(macro("encrypt", dir / "plain")).starts_with("OK "));
    EXPECT_EQ(readFile(plain("a.cxt")), libraryCoding(plain("a.txt"), kPassword));
    EXPECT_EQ(readFile(plain("pic.cpg")), libraryCoding(plain("pic.jpg"), kPassword));
    EXPECT_EQ(readFile(plain("doc.cdf")), libraryCoding(plain("doc.pdf"), kPassword));
}

TEST_F(DdeCommand, EncryptionWithoutAPasswordAsksTwice)
{
    // The first entry answers Enter Password and the second answers Retype Password; both must
    // match for the file to be coded.
    entries = {"typed", "typed"};
    EXPECT_EQ(run(macro("encrypt", plain("a.txt"))), "OK 1 written, 0 skipped, 0 failed");
    EXPECT_EQ(captions, (std::vector<QString>{"Enter Password", "Retype Password"}));
    EXPECT_EQ(readFile(plain("a.cxt")), libraryCoding(plain("a.txt"), "typed"));
    EXPECT_TRUE(form->HasPassword());
}

TEST_F(DdeCommand, DecryptionWithoutAPasswordAsksOnce)
{
    entries = {kPassword};
    EXPECT_EQ(run(macro("decrypt", enc("a.cxt"))), "OK 1 written, 0 skipped, 0 failed");
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(readFile(enc("a.txt")), kText);
}

TEST_F(DdeCommand, AFailedRetypeCodesNothingAndRestoresWhatWasShared)
{
    struct RetypeCase {
        const char* why;
        std::deque<const char*> entries;
        const char* reply;
        int prompts;
    };
    const std::vector<RetypeCase> cases = {
        {"different entries", {"one", "two"}, "ERR Retype Password!", 2},
        {"the retype cancelled", {"one", nullptr}, "ERR Cancelled.", 2},
        {"the first prompt cancelled", {nullptr}, "ERR Cancelled.", 1},
    };
    // The block and the managers hold "before", SHA-1 and RC6 first, so every failed retype below
    // can be checked to leave all of them as they were.
    openSharedMap();
    const std::string before = sharedBlock();
    ASSERT_NE(before.find("PW=before\r\n"), std::string::npos) << before;
    form->HashManager1().SetAlgorithm("Secure Hash Algorithm 1");
    form->CipherManager1().SetAlgorithm("RC6");
    for (const RetypeCase& c : cases) {
        entries = c.entries;
        // The prompt counter carries over between cases, so it is reset before each run.
        prompts = 0;
        EXPECT_EQ(run(macro("encrypt", plain("a.txt"))), c.reply) << c.why;
        EXPECT_EQ(prompts, c.prompts) << c.why;
        EXPECT_FALSE(fs::exists(plain("a.cxt"))) << c.why;
        EXPECT_FALSE(form->HasPassword()) << c.why;
        EXPECT_EQ(form->HashManager1().Algorithm(), "Secure Hash Algorithm 1") << c.why;
        EXPECT_EQ(form->CipherManager1().Algorithm(), "RC6") << c.why;
        EXPECT_EQ(sharedBlock(), before) << c.why;
        EXPECT_EQ(form->ShareMap1()->GetMapValue("PW"), "before") << c.why;
    }
}

TEST_F(DdeCommand, AnythingElseIsAWrongMessage)
{
    form->SetCurrentPassword(kPassword);
    // A NUL would cut the name short; a quote not doubled ends the name.
    for (const std::string& text :
         {macro("delete", plain("a.txt")), macro("encrypt", "plain/a.txt"), macro("encrypt", ""),
          std::string("[encrypt]"), macro("encrypt", plain("a.txt") + std::string(1, '\0') + ".jpg"),
          macro("encrypt", plain("a\")b.txt"))}) {
        messages.clear();
        EXPECT_EQ(run(text), "ERR Wrong DDE message! " + text);
        EXPECT_EQ(messages, std::vector<QString>{QString::fromStdString("Wrong DDE message! " + text)});
    }
    // Only the fixture's own files remain, so none of the rejected commands wrote anything.
    EXPECT_EQ(listFolder(dir / "plain"),
              (std::vector<std::string>{"a.rtf", "a.txt", "doc.pdf", "page.htm", "pic.bmp", "pic.jpg"}));
    EXPECT_EQ(prompts, 0);
}

// A file may be named with any byte but NUL and '/': the command codes the
// file of that name.
TEST_F(DdeCommand, NamesWithControlCharactersAreCodedAsTheyStand)
{
    form->SetCurrentPassword(kPassword);
    form->Core().Session().ConfirmPassword(); // retyped before
    fs::create_directories(dir / "odd");
    // A newline, a terminal escape, DEL and a tab each stay in the name the job codes.
    for (const std::string name : {"a\n.txt", "a\x1b[2J.txt", "b\x7f.txt", "tab\there.txt"}) {
        SCOPED_TRACE(name);
        const std::string file = dir / ("odd/" + name);
        writeFile(file, "plain words\n");
        EXPECT_EQ(run(macro("encrypt", file)), "OK 1 written, 0 skipped, 0 failed");
        // The output name drops ".txt" (four characters) and adds ".cxt" beside the source.
        EXPECT_EQ(readFile(file.substr(0, file.size() - 4) + ".cxt"), libraryCoding(file, kPassword));
    }
    EXPECT_EQ(prompts, 0);
}

TEST_F(DdeCommand, CancelAtTheReplaceQuestionRepliesCancelled)
{
    form->SetCurrentPassword(kPassword);
    writeFile(enc("a.txt"), "the user's own");
    std::vector<QString> questions;
    // The sink picks Cancel whenever the question offers it, and Ok otherwise.
    SetMessageSink([&questions](const QString& text, QMessageBox::StandardButtons buttons) {
        questions.push_back(text);
        return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
    });
    EXPECT_EQ(run(macro("decrypt", enc("a.cxt"))), "ERR Cancelled.");
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(readFile(enc("a.txt")), "the user's own");
}

// Enter on the replace question keeps the existing file.
TEST_F(DdeCommand, TheReplaceQuestionDefaultsToNo)
{
    form->SetCurrentPassword(kPassword);
    writeFile(enc("a.txt"), "the user's own");
    // With the sink cleared, the real message box shows; run blocks inside its event loop, so the
    // timer below must find and answer it.
    SetMessageSink({});
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    bool asked = false;
    std::function<void()> answer;
    answer = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // While no modal box is active yet, the check is retried every 10 ms.
            QTimer::singleShot(10, answer);
            return;
        }
        asked = true;
        // The default button is read before Cancel is clicked, since clicking closes the box.
        defaultButton = box->standardButton(box->defaultButton());
        box->button(QMessageBox::Cancel)->click();
    };
    QTimer::singleShot(0, answer);
    EXPECT_EQ(run(macro("decrypt", enc("a.cxt"))), "ERR Cancelled.");
    EXPECT_TRUE(asked);
    EXPECT_EQ(defaultButton, QMessageBox::No);
    EXPECT_EQ(readFile(enc("a.txt")), "the user's own");
}

TEST_F(DdeCommand, AnErrorOfTheJobIsShownAndReplied)
{
    form->SetCurrentPassword(kPassword);
    form->Core().Session().ConfirmPassword(); // retyped before
    // A missing source makes the job fail; the reply is optional, and here it must hold a value.
    const std::optional<std::string> reply = form->SystemExecuteMacro({macro("encrypt", dir / "missing.txt")});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->rfind("ERR ", 0), 0u) << *reply;
    ASSERT_EQ(messages.size(), 1u);
    // The reply is "ERR " followed by exactly the one message shown.
    EXPECT_EQ("ERR " + messages.front().toStdString(), *reply);
}

} // namespace
} // namespace morvel::test
