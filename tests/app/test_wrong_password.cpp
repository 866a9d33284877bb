// A slip of the password while viewing or coding: a decrypted file that does
// not look like its kind is not shown but said, the prompt offers another
// try, and a password typed once does not encrypt before it is retyped.

#include "tests/app/view_fixture.h"

#include <QLabel>

#include <deque>

namespace morvel::test {
namespace {

namespace fs = std::filesystem;

class WrongPassword : public ViewFixture {
protected:
    std::deque<const char*> entries; // the prompts' answers in turn; nullptr: Cancel
    std::vector<QString> prompted;   // caption and file of each prompt

    void SetUp() override
    {
        ViewFixture::SetUp();
        // Long enough that noise never passes for a text or a page.
        const std::string words = "Dear diary, today I wrote a long page of plain words.\n";
        std::string text;
        while (text.size() < 2000)
            text += words;
        writeFile(plain("diary.txt"), text);
        writeFile(plain("site.htm"), "<html><body><p>" + text + "</p></body></html>");
        writeFile(plain("memo.rtf"), "{\\rtf1\\ansi " + text + "\\par}");
        for (const char* name : {"diary.txt", "site.htm", "memo.rtf"})
            encrypt(plain(name), enc(MapOutputName(name, "", true)));
        SetModalRunner([this](QDialog& dialog) {
            auto* prompt = qobject_cast<TPasswordDlg*>(&dialog);
            if (!prompt || entries.empty())
                return static_cast<int>(QDialog::Rejected);
            ++prompts;
            prompted.push_back(prompt->windowTitle() + "|" + prompt->FileLabel->text());
            const char* entry = entries.front();
            entries.pop_front();
            if (!entry)
                return static_cast<int>(QDialog::Rejected);
            prompt->Password->setText(QString::fromLatin1(entry));
            return static_cast<int>(QDialog::Accepted);
        });
    }

    std::string password() { return std::string(form->Core().Session().Password().view()); }
};

struct KindCase {
    const char* file; // under enc/
    const char* kind;
    TShownPane pane;
};

const KindCase kKinds[] = {
    {"diary.cxt", "text", TShownPane::Text},     {"site.chtm", "page", TShownPane::Html},
    {"memo.ctf", "rich text", TShownPane::Text}, {"pic.cpg", "picture", TShownPane::Picture},
    {"pic.cmp", "picture", TShownPane::Picture}, {"doc.cdf", "PDF", TShownPane::Pdf},
};

TEST_F(WrongPassword, AFileThatDoesNotLookLikeItsKindIsNotShownButSaid)
{
    for (const KindCase& c : kKinds) {
        SCOPED_TRACE(c.file);
        form->SetCurrentPassword("Secret");
        messages.clear();
        prompted.clear();
        entries = {nullptr};
        const TShownPane paneBefore = form->ShownPane();
        const std::string fileBefore = form->CurrentFile();
        form->ViewFile(enc(c.file));
        const QString question =
            QString::fromLatin1(c.file) + " does not decrypt to a " + c.kind + ": wrong password or algorithm?";
        EXPECT_EQ(messages, std::vector<QString>{question});
        EXPECT_EQ(prompted, std::vector<QString>{"Enter Password|File: " + QString::fromLatin1(c.file)});
        // What was shown before stays.
        EXPECT_EQ(form->ShownPane(), paneBefore);
        EXPECT_EQ(form->CurrentFile(), fileBefore);
        EXPECT_EQ(password(), "Secret") << "Cancel keeps the session's password";
        EXPECT_EQ(listFolder(dir / "enc").size(), 9u) << "nothing is written beside the files";

        // Another try with the right password shows the file.
        messages.clear();
        entries = {"Wrong", kPassword};
        form->ViewFile(enc(c.file));
        EXPECT_EQ(messages, (std::vector<QString>{question, question}));
        EXPECT_EQ(form->ShownPane(), c.pane);
        EXPECT_EQ(form->CurrentFile(), enc(c.file));
        EXPECT_EQ(password(), kPassword);
        form->ViewFile(plain("a.txt")); // the next case starts from another pane
    }
}

TEST_F(WrongPassword, APasswordThatViewsAFileIsConfirmedOneTypedOnceIsNot)
{
    form->SetCurrentPassword(kPassword);
    EXPECT_FALSE(form->Core().Session().PasswordConfirmed());
    form->ViewFile(enc("a.cxt")); // twelve bytes prove nothing
    EXPECT_EQ(form->ShownPane(), TShownPane::Text);
    EXPECT_FALSE(form->Core().Session().PasswordConfirmed());
    form->ViewFile(enc("diary.cxt"));
    EXPECT_TRUE(form->Core().Session().PasswordConfirmed());
    form->SetCurrentPassword(kPassword);
    form->ViewFile(enc("pic.cpg"));
    EXPECT_TRUE(form->Core().Session().PasswordConfirmed());
}

// Set Password is typed once: a DDE encryption asks for it again, and only a
// retype alike codes.
TEST_F(WrongPassword, SetPasswordTypedOnceThenADdeEncryptAsksForTheRetype)
{
    entries = {kPassword};
    form->SetPassword1Click();
    const std::string macro = "[encrypt(\"" + plain("a.txt") + "\")]";
    const std::string coded = "OK 1 written, 0 skipped, 0 failed";
    entries = {"secrex"};
    EXPECT_EQ(form->RunDdeCommand({macro}), "ERR Retype Password!");
    EXPECT_FALSE(fs::exists(plain("a.cxt")));
    EXPECT_EQ(password(), kPassword);
    entries = {kPassword};
    EXPECT_EQ(form->RunDdeCommand({macro}), coded);
    EXPECT_TRUE(fs::exists(plain("a.cxt")));
    EXPECT_EQ(prompted,
              (std::vector<QString>{"Enter Password|", "Retype Password|File: a.txt", "Retype Password|File: a.txt"}));
    // Retyped once, it encrypts from then on without a prompt.
    fs::remove(plain("a.cxt"));
    EXPECT_EQ(form->RunDdeCommand({macro}), coded);
    EXPECT_EQ(prompts, 3);
}

} // namespace
} // namespace morvel::test
