#pragma once
// A main window with its dialogs, answered without a user, and a folder of
// plain files with their encrypted copies.

#include "app/window/application_forms.h"
#include "app/core/encrypted_names.h"
#include "app/core/part_file_journal.h"
#include "app/window/main_window.h"
#include "app/dialogs/password_dialog.h"
#include "app/window/picture_pane.h"
#include "app/core/shown_picture.h"
#include "app/dialogs/ui_hooks.h"
#include "components/base/file_utils.h"
#include "crypto/managers.h"
#include "tests/components/scratch_folder.h"

#include <QBuffer>
#include <QColor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace morvel::test {

inline const char* const kPassword = "secret";
inline const char* const kHashName = "Message Digest 4";
inline const char* const kCipherName = "Blowfish";
inline const char* const kText = "Hello\nWorld\n";
inline const char* const kRtf = "{\\rtf1\\ansi Hello RTF\\par}";

inline std::string pictureBytes(const char* format, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// How long a test waits for the PDF helper to open a document or draw.
inline constexpr int kPdfWaitMs = 10000;

inline std::string pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A6));
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Hello PDF"));
    painter.end();
    return bytes.toStdString();
}

inline std::vector<std::string> listFolder(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ViewFixture : public ::testing::Test {
protected:
    ScratchFolder dir;
    TForm1* form = nullptr;
    std::vector<QString> messages;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    int prompts = 0;
    const char* promptEntry = nullptr; // nullptr: the prompt is cancelled
    // Answers every other modal dialog; Rejected without one.
    std::function<int(QDialog&)> dialogAnswer;

    std::string plain(const std::string& name) const { return dir / ("plain/" + name); }
    std::string enc(const std::string& name) const { return dir / ("enc/" + name); }
    // The configured work folder and the program's private folder in it.
    std::string configuredWork() const { return dir / "work"; }
    std::string work() const { return RemovePathSeparator(form->WorkDir()); }

    void SetUp() override
    {
        std::filesystem::create_directories(dir / "plain");
        std::filesystem::create_directories(dir / "enc");
        writeFile(plain("a.txt"), kText);
        writeFile(plain("a.rtf"), kRtf);
        writeFile(plain("pic.jpg"), pictureBytes("JPG", 64, 48));
        writeFile(plain("pic.bmp"), pictureBytes("BMP", 32, 16));
        writeFile(plain("doc.pdf"), pdfBytes());
        writeFile(plain("page.htm"), "<html><body>page</body></html>");
        for (const char* name : {"a.txt", "a.rtf", "pic.jpg", "pic.bmp", "doc.pdf", "page.htm"})
            encrypt(plain(name), enc(MapOutputName(name, "", true)));

        SetMessageSink([this](const QString& text, QMessageBox::StandardButtons) {
            messages.push_back(text);
            return answer;
        });
        SetModalRunner([this](QDialog& dialog) {
            if (auto* prompt = qobject_cast<TPasswordDlg*>(&dialog)) {
                ++prompts;
                if (!promptEntry)
                    return static_cast<int>(QDialog::Rejected);
                prompt->Password->setText(QString::fromLatin1(promptEntry));
                return static_cast<int>(QDialog::Accepted);
            }
            return dialogAnswer ? dialogAnswer(dialog) : static_cast<int>(QDialog::Rejected);
        });

        form = CreateApplicationForms();
        form->resize(640, 480);
        form->show();
        form->SetWorkDir(configuredWork());
        form->HashManager1().SetAlgorithm(kHashName);
        form->CipherManager1().SetAlgorithm(kCipherName);
    }

    void TearDown() override
    {
        delete form;
        SetMessageSink({});
        SetModalRunner({});
        // The work folder goes with the test: later tests' part files are
        // not recorded there.
        KeepPartFileJournal("");
    }

    // The filtered zoom comes from a worker through the event loop; true
    // once it shows (the hang guard is generous for the sanitizer build).
    bool waitForZoom()
    {
        TShownPicture& picture = form->Core().Picture();
        QEventLoop loop;
        QObject::connect(&picture, &TShownPicture::Resampled, &loop, &QEventLoop::quit);
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(100); // a zoom superseded by another ends without the signal
        const QDeadlineTimer limit(120000);
        while (picture.Resampling() && !limit.hasExpired())
            loop.exec();
        return !picture.Resampling();
    }

    void encrypt(const std::string& from, const std::string& to, const char* password = kPassword)
    {
        THashManager hashes;
        TCipherManager ciphers;
        ciphers.SetHashManager(&hashes);
        hashes.SetAlgorithm(kHashName);
        ciphers.SetAlgorithm(kCipherName);
        ciphers.InitKey(password);
        ciphers.EncodeFileTo(from, to);
    }
};

} // namespace morvel::test
