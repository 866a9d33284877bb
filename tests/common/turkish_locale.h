#pragma once
// A Turkish locale made for the test and set for the whole process, as a
// user's LANG=tr_TR.UTF-8 sets it through Qt's application object: there the
// C library lowers 'I' to a dotless i (not one byte, so 'I' stays 'I') and
// raises 'i' to a dotted I (so 'i' stays 'i'). Words of formats must fold
// the same here as anywhere.

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace morvel::test {

class TurkishLocaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
        if (localedef.isEmpty())
            GTEST_SKIP() << "localedef is not installed (Debian package locales): no Turkish locale can be made";
        ASSERT_TRUE(folder_.isValid());
        QProcess make;
        make.setProcessChannelMode(QProcess::MergedChannels);
        make.start(localedef, {QStringLiteral("-i"), QStringLiteral("tr_TR"), QStringLiteral("-f"),
                               QStringLiteral("UTF-8"), folder_.filePath(QString::fromLatin1(kName))});
        ASSERT_TRUE(make.waitForFinished(300000)) << "localedef did not end";
        ASSERT_EQ(make.exitCode(), 0) << make.readAll().toStdString();

        if (const char* path = std::getenv("LOCPATH"))
            oldLocPath_ = path;
        oldLocale_ = std::setlocale(LC_ALL, nullptr);
        setenv("LOCPATH", folder_.path().toLocal8Bit().constData(), 1);
        ASSERT_NE(std::setlocale(LC_ALL, kName), nullptr) << "the locale made by localedef cannot be set";
        set_ = true;
        // The fault the test looks for must be there to be seen. The folds
        // pass through volatile: the compiler takes their results to be
        // what the C locale gives.
        const volatile int lowered = std::tolower('I');
        const volatile int raised = std::toupper('i');
        ASSERT_EQ(lowered, 'I');
        ASSERT_EQ(raised, 'i');
    }

    void TearDown() override
    {
        if (!set_)
            return;
        std::setlocale(LC_ALL, oldLocale_.c_str());
        if (oldLocPath_)
            setenv("LOCPATH", oldLocPath_->c_str(), 1);
        else
            unsetenv("LOCPATH");
    }

    // The environment that starts a program in the same locale.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LC_CTYPE"));
        environment.insert(QStringLiteral("LANG"), QString::fromLatin1(kName));
        environment.insert(QStringLiteral("LOCPATH"), folder_.path());
        return environment;
    }

    static constexpr const char* kName = "tr_TR.UTF-8";

private:
    QTemporaryDir folder_;
    std::string oldLocale_;
    std::optional<std::string> oldLocPath_;
    bool set_ = false;
};

} // namespace morvel::test
