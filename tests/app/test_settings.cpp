/*
 * Tests TSettings, which reads and writes options in Morvel.ini and brings stored values into
 * range. It also keeps the chosen hash and cipher names encrypted under a key that moves on with
 * each start. The fixture's run acts as one start: read the file, choose algorithms, let the user
 * pick others if names are given, then save. A fixed padding source can replace the random one.
 * unscramble decodes a stored value as a start would, with its own managers fixed to Ripe Message
 * Digest 320 and RC6 and keyed by the key given. The cases cover defaults, fallback folders,
 * ranges, round trips, the key chain and damaged values.
 */
#include "app/core/settings.h"
#include "app/window/start_settings.h"
#include "app/core/viewing_core.h"
#include "components/base/ini_file.h"
#include "crypto/managers.h"
#include "tests/components/scratch_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace morvel {
namespace {

using test::ScratchFolder;

// Decodes a stored value the way a start does, with fresh managers.
std::string unscramble(const std::string& settingsKey, const std::string& value)
{
    // Fresh managers, so nothing of the fixture's managers or their keys takes part in the decode.
    THashManager hash;
    TCipherManager cipher;
    cipher.SetHashManager(&hash);
    hash.SetAlgorithm("Ripe Message Digest 320");
    cipher.SetAlgorithm("RC6");
    cipher.InitKey(settingsKey);
    return cipher.DecodeText(value);
}

class SettingsTest : public ::testing::Test {
protected:
    // The program folder is passed with a trailing slash, and the ini name is built inside it.
    TSettings settings() const { return TSettings(folder_.path() + "/"); }
    TIniFile ini() const { return TIniFile(folder_ / "Morvel.ini"); }

    // One run of the program: read, choose, let the user pick, save.
    void run(const std::string& pickHash, const std::string& pickCipher, int padding = -1)
    {
        TSettings start = settings();
        // A padding of 0 or more replaces the random source with one that always returns it; -1
        // keeps the settings' own.
        if (padding >= 0)
            start.SetRandom([padding](int) { return padding; });
        start.Read();
        // Empty shared names, so the choice comes from the file or from the first-start defaults.
        start.ChooseAlgorithms(hash_, cipher_, "", "");
        // An empty pick keeps whatever ChooseAlgorithms selected.
        if (!pickHash.empty()) {
            hash_.SetAlgorithm(pickHash);
            cipher_.SetAlgorithm(pickCipher);
        }
        // Saves with the Filter just read, so a run never changes it.
        start.SaveAlgorithms(hash_, cipher_, start.Filter);
    }

    ScratchFolder folder_;
    THashManager hash_;
    TCipherManager cipher_;
};

TEST_F(SettingsTest, MissingFileGivesTheDefaults)
{
    TSettings s = settings();
    s.Read();
    EXPECT_EQ(s.IniFileName(), folder_ / "Morvel.ini");
    EXPECT_EQ(s.DefaultWorkDir(), folder_ / "temp");
    EXPECT_FALSE(s.AutoSize || s.StayInFront || s.ZoomInToFit || s.ZoomOutToFit || s.Clear2RowText);
    EXPECT_TRUE(s.ShowImageName && s.ShowImageNextName);
    EXPECT_EQ(s.AutoScrollRows, 1);
    EXPECT_EQ(s.AutoScrollTicks, 5);
    EXPECT_EQ(s.RetainPW, 10);
    EXPECT_EQ(s.SlideShowWait, 10);
    EXPECT_EQ(s.Filter, 0);
    EXPECT_EQ(s.WorkDir, folder_ / "temp");
    // The defaults: every zoom and size flag is off, both name displays are on, and WorkDir falls
    // back to folder/temp.
    EXPECT_EQ(s.SettingsKey, s.WorkDir) << "the key starts as the work folder";
    EXPECT_TRUE(s.HashSetting.empty() && s.CipherSetting.empty());
}

TEST_F(SettingsTest, UnwritableProgramFolderUsesTheUserFolders)
{
    ScratchFolder config;
    ScratchFolder runtime(test::kMemoryFolder);
    // The old values are kept to be restored. An old value that was empty ends unset, the same as
    // one that was absent.
    const std::string oldConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string oldRuntime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    // A program folder that does not exist cannot be written. The ini moves to
    // XDG_CONFIG_HOME/Morvel, and the work folder to XDG_RUNTIME_DIR/Morvel-temp.
    TSettings s(folder_ / "not-there");
    EXPECT_EQ(s.IniFileName(), config / "Morvel/Morvel.ini");
    EXPECT_EQ(s.DefaultWorkDir(), runtime / "Morvel-temp");
    s.AutoSize = true;
    s.WriteOptions();
    EXPECT_TRUE(TIniFile(config / "Morvel/Morvel.ini").ReadBool("Init", "AutoSize", false));
    oldConfig.empty() ? unsetenv("XDG_CONFIG_HOME") : setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    oldRuntime.empty() ? unsetenv("XDG_RUNTIME_DIR") : setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
}

TEST_F(SettingsTest, ValuesOutOfRangeAreBroughtIntoRange)
{
    struct Case {
        const char* key;
        const char* stored;
        int TSettings::*field;
        int expected;
    };
    // Filter is clamped to 0..10. AutoScrollTicks, SlideShowWait and RetainPW are only floored at
    // 0, so 99999 stays. AutoScrollRows is read as it is, even negative.
    const Case cases[] = {
        {"Filter", "-3", &TSettings::Filter, 0},
        {"Filter", "11", &TSettings::Filter, 10},
        {"Filter", "7", &TSettings::Filter, 7},
        {"AutoScrollTicks", "0", &TSettings::AutoScrollTicks, 0},
        {"AutoScrollTicks", "-5", &TSettings::AutoScrollTicks, 0},
        {"SlideShowWait", "-1", &TSettings::SlideShowWait, 0},
        {"SlideShowWait", "99999", &TSettings::SlideShowWait, 99999},
        {"RetainPW", "-7", &TSettings::RetainPW, 0},
        {"RetainPW", "0", &TSettings::RetainPW, 0},
        {"AutoScrollRows", "-2", &TSettings::AutoScrollRows, -2}, // taken as it is
    };
    for (const Case& c : cases) {
        // Each case writes its key into the same file and reads afresh; a later case with the same
        // key overwrites the earlier value.
        TIniFile file = ini();
        file.WriteString("Init", c.key, c.stored);
        TSettings s = settings();
        s.Read();
        EXPECT_EQ(s.*c.field, c.expected) << c.key << "=" << c.stored;
    }
    TIniFile file = ini();
    // An empty WorkDir falls back to the default folder.
    file.WriteString("Init", "WorkDir", "");
    TSettings s = settings();
    s.Read();
    EXPECT_EQ(s.WorkDir, folder_ / "temp");
}

TEST_F(SettingsTest, IntervalsInMilliseconds)
{
    // Seconds become milliseconds, and anything at or below 0 gives 0. INT_MAX is first cut to
    // whole seconds so the product cannot overflow: 2147483 x 1000 = 2147483000.
    EXPECT_EQ(TSettings::IntervalMs(5), 5000);
    EXPECT_EQ(TSettings::IntervalMs(0), 0);
    EXPECT_EQ(TSettings::IntervalMs(-3), 0);
    EXPECT_EQ(TSettings::IntervalMs(INT_MAX), INT_MAX / 1000 * 1000);
}

TEST_F(SettingsTest, OptionsRoundTripInTheirOrder)
{
    TSettings s = settings();
    s.AutoSize = true;
    s.StayInFront = true;
    s.ZoomInToFit = false;
    s.ZoomOutToFit = true;
    s.Clear2RowText = true;
    s.ShowImageName = false;
    s.ShowImageNextName = false;
    s.SlideShowWait = 42;
    s.AutoScrollRows = 3;
    s.AutoScrollTicks = 9;
    s.WriteOptions();
    // ReadSection lists keys in the order written. WriteOptions writes exactly these ten, not
    // RetainPW or Filter.
    EXPECT_EQ(ini().ReadSection("Init"),
              (std::vector<std::string>{"AutoSize", "StayInFront", "ZoomInToFit", "ZoomOutToFit", "Clear2RowText",
                                        "ShowImageName", "ShowImageNextName", "SlideShowWait", "AutoScrollRows",
                                        "AutoScrollTicks"}));
    // Booleans are stored as "1".
    EXPECT_EQ(ini().ReadString("Init", "AutoSize", ""), "1");

    TSettings back = settings();
    back.Read();
    EXPECT_TRUE(back.AutoSize && back.StayInFront && back.ZoomOutToFit && back.Clear2RowText);
    EXPECT_FALSE(back.ZoomInToFit || back.ShowImageName || back.ShowImageNextName);
    EXPECT_EQ(back.SlideShowWait, 42);
    EXPECT_EQ(back.AutoScrollRows, 3);
    EXPECT_EQ(back.AutoScrollTicks, 9);
}

TEST_F(SettingsTest, ViewOptionsRoundTrip)
{
    const TViewOptions chosen{.AutoSize = true,
                              .StayInFront = true,
                              .ZoomInToFit = true,
                              .ZoomOutToFit = false,
                              .ShowImageName = false,
                              .ShowImageNextName = true,
                              .Clear2RowText = true,
                              .SlideShowWait = 42,
                              .AutoScrollTicks = 9,
                              .AutoScrollRows = 3,
                              .RetainPW = 77,
                              .ResampleFilterIndex = 5};
    settings().WriteOptions(chosen);
    TSettings back = settings();
    back.Read();
    TViewOptions expected = chosen;
    expected.RetainPW = 10; // neither is the options dialog's to write
    expected.ResampleFilterIndex = 0;
    EXPECT_EQ(back.ViewOptions(), expected);
}

TEST_F(SettingsTest, TheStartTakesTheFileIntoTheCore)
{
    {
        TIniFile file = ini();
        file.WriteBool("Init", "ZoomOutToFit", true);
        file.WriteInteger("Init", "RetainPW", 3);
        file.WriteInteger("Init", "Filter", 4);
    }
    TViewingCore first;
    // Fills the core's options and session managers from the file, and returns the settings for
    // the later save.
    std::unique_ptr<TSettings> read = ReadStartSettings(folder_.path() + "/", first);
    EXPECT_EQ(first.Options(), read->ViewOptions());
    EXPECT_TRUE(first.Options().ZoomOutToFit);
    EXPECT_EQ(first.Options().RetainPW, 3);
    EXPECT_EQ(first.Options().ResampleFilterIndex, 4);
    EXPECT_EQ(first.Session().HashManager1().Algorithm(), "Message Digest 4") << "the first start's";
    EXPECT_EQ(first.Session().CipherName(), "Blowfish");

    first.Session().HashManager1().SetAlgorithm("Secure Hash Algorithm 1");
    first.Session().CipherManager1().SetAlgorithm("Twofish");
    // Saves the session's new choices with a Filter of 4, so the second start reads them back.
    read->SaveAlgorithms(first.Session().HashManager1(), first.Session().CipherManager1(), 4);
    TViewingCore second;
    ReadStartSettings(folder_.path() + "/", second);
    EXPECT_EQ(second.Session().HashManager1().Algorithm(), "Secure Hash Algorithm 1") << "the stored ones";
    EXPECT_EQ(second.Session().CipherName(), "Twofish");
}

TEST_F(SettingsTest, FirstStartSelectsMd4AndBlowfish)
{
    TSettings s = settings();
    s.Read();
    // False because nothing is stored yet, so the defaults are chosen.
    EXPECT_FALSE(s.ChooseAlgorithms(hash_, cipher_, "", ""));
    EXPECT_EQ(hash_.Algorithm(), "Message Digest 4");
    EXPECT_EQ(cipher_.Algorithm(), "Blowfish");
    // The next key is the work folder encrypted under itself.
    EXPECT_EQ(unscramble(folder_ / "temp", s.SettingsKey), folder_ / "temp");
}

TEST_F(SettingsTest, SharedNamesWinAndKeepTheKey)
{
    TSettings s = settings();
    s.Read();
    const std::string key = s.SettingsKey;
    // Names shared by another instance win over the file, and the key is left unchanged.
    EXPECT_FALSE(s.ChooseAlgorithms(hash_, cipher_, "Secure Hash Algorithm 1", "Twofish"));
    EXPECT_EQ(hash_.Algorithm(), "Secure Hash Algorithm 1");
    EXPECT_EQ(cipher_.Algorithm(), "Twofish");
    EXPECT_EQ(s.SettingsKey, key);
}

TEST_F(SettingsTest, StoredNamesDecodeWithTheLibrary)
{
    // A padding source of 6 gives 7 trailing spaces after each stored name.
    run("Secure Hash Algorithm 1", "Twofish", 6);
    const TIniFile file = ini();
    // The key is read from the same file, and both stored names decode under it.
    const std::string key = file.ReadString("Init", "KUVXP6KDS7ZIL", "");
    EXPECT_EQ(unscramble(key, file.ReadString("Init", "FKQHDNM7LA1D8", "")),
              "Secure Hash Algorithm 1" + std::string(7, ' '));
    EXPECT_EQ(unscramble(key, file.ReadString("Init", "9GEMXP4ADQMVZ", "")), "Twofish" + std::string(7, ' '));
    // The Filter read on this first start, 0, is written back.
    EXPECT_EQ(file.ReadString("Init", "Filter", ""), "0");
    // The save uses managers of its own, so the fixture's managers keep the user's pick.
    EXPECT_EQ(hash_.Algorithm(), "Secure Hash Algorithm 1") << "the save scrambles with managers of its own";
    EXPECT_EQ(cipher_.Algorithm(), "Twofish");
}

// A signal and the close that follows it may both save: the session's
// managers keep their algorithms and their key through any number of saves.
TEST_F(SettingsTest, SavesLeaveTheSessionsManagersAlone)
{
    TSettings s = settings();
    s.Read();
    s.ChooseAlgorithms(hash_, cipher_, "", "");
    hash_.SetAlgorithm("Secure Hash Algorithm 1");
    cipher_.SetAlgorithm("Twofish");
    // Keys the session cipher and encodes a text, to check that the saves below leave that key
    // usable.
    cipher_.InitKey("password");
    const std::string coded = cipher_.EncodeText("plain words");
    // Two saves in a row, as when a signal and the close both save.
    for (int save = 0; save < 2; ++save)
        s.SaveAlgorithms(hash_, cipher_, 0);
    EXPECT_EQ(hash_.Algorithm(), "Secure Hash Algorithm 1");
    EXPECT_EQ(cipher_.Algorithm(), "Twofish");
    EXPECT_EQ(cipher_.DecodeText(coded), "plain words") << "the session's cipher is still keyed";

    TSettings next = settings();
    next.Read();
    THashManager hash;
    TCipherManager cipher;
    // The next start finds the stored names and reports true.
    EXPECT_TRUE(next.ChooseAlgorithms(hash, cipher, "", ""));
    EXPECT_EQ(hash.Algorithm(), "Secure Hash Algorithm 1");
    EXPECT_EQ(cipher.Algorithm(), "Twofish");
}

TEST_F(SettingsTest, PaddingIsOneToSixtyFourSpaces)
{
    // The ends of the range: 0 gives 1 space and 63 gives 64.
    for (int random : {0, 63}) {
        run("Message Digest 5", "IDEA", random);
        const TIniFile file = ini();
        const std::string key = file.ReadString("Init", "KUVXP6KDS7ZIL", "");
        EXPECT_EQ(unscramble(key, file.ReadString("Init", "9GEMXP4ADQMVZ", "")), "IDEA" + std::string(random + 1, ' '));
    }
}

TEST_F(SettingsTest, TwoSavesDiffer)
{
    // Same key, other padding.
    run("Message Digest 5", "IDEA", 1);
    // Hash value saved with a padding of 1.
    const std::string first = ini().ReadString("Init", "FKQHDNM7LA1D8", "");
    {
        TSettings again = settings();
        // The same file is read, so the key is the one run left, but the padding is now 2.
        again.SetRandom([](int) { return 2; });
        again.Read();
        hash_.SetAlgorithm("Message Digest 5");
        cipher_.SetAlgorithm("IDEA");
        again.SaveAlgorithms(hash_, cipher_, 0);
    }
    const std::string second = ini().ReadString("Init", "FKQHDNM7LA1D8", "");
    EXPECT_NE(first, second);
    // Same padding, next start's key.
    run("", "", 1);
    // The padding is back to 1, yet the value differs, because this start's key has moved on.
    EXPECT_NE(ini().ReadString("Init", "FKQHDNM7LA1D8", ""), first);
}

TEST_F(SettingsTest, KeyChainOverTwoStarts)
{
    run("Secure Hash Algorithm 1", "Twofish");
    const std::string key1 = ini().ReadString("Init", "KUVXP6KDS7ZIL", "");

    // Second start: the names come back, the key moves on.
    TSettings second = settings();
    second.Read();
    // The second start reads as its key the one the first start saved.
    EXPECT_EQ(second.SettingsKey, key1);
    EXPECT_TRUE(second.ChooseAlgorithms(hash_, cipher_, "", ""));
    EXPECT_EQ(hash_.Algorithm(), "Secure Hash Algorithm 1");
    EXPECT_EQ(cipher_.Algorithm(), "Twofish");
    EXPECT_EQ(second.HashSetting, "Secure Hash Algorithm 1");
    EXPECT_EQ(second.CipherSetting, "Twofish");
    const std::string key2 = second.SettingsKey;
    // Keys stay within 64 characters.
    EXPECT_LE(key2.size(), 64u);
    EXPECT_NE(key2, key1);
    // Only the first 40 characters are compared: key2 decoded under key1 begins with key1.
    EXPECT_EQ(unscramble(key1, key2).substr(0, 40), key1.substr(0, 40)) << "the new key is the old one encrypted";
    // Saved with a Filter of 4, which the third start reads.
    second.SaveAlgorithms(hash_, cipher_, 4);
    EXPECT_EQ(ini().ReadString("Init", "KUVXP6KDS7ZIL", ""), key2);

    // Third start reads what the second saved under its key.
    TSettings third = settings();
    third.Read();
    EXPECT_EQ(third.Filter, 4);
    EXPECT_TRUE(third.ChooseAlgorithms(hash_, cipher_, "", ""));
    EXPECT_EQ(hash_.Algorithm(), "Secure Hash Algorithm 1");
    EXPECT_EQ(cipher_.Algorithm(), "Twofish");
}

TEST_F(SettingsTest, DamagedValuesFallBackToTheFirstStart)
{
    struct Case {
        const char* why;
        const char* hash;
        const char* cipher;
    };
    // The cases: values that are not Base64, Base64 that decodes to noise, and an empty cipher
    // with the saved hash kept.
    const Case cases[] = {
        {"not Base64 at all", "%%%%!!!!", "~~~~"},
        {"noise in Base64", "QUJDREVGR0hJSktMTU5PUA==", "QUJDREVGR0hJSktMTU5PUA=="},
        {"cipher missing", nullptr, ""},
    };
    for (const Case& c : cases) {
        // Each case starts from a sound file written by a run.
        run("Secure Hash Algorithm 1", "Twofish");
        TIniFile file = ini();
        if (c.hash != nullptr)
            file.WriteString("Init", "FKQHDNM7LA1D8", c.hash);
        file.WriteString("Init", "9GEMXP4ADQMVZ", c.cipher);
        TSettings s = settings();
        s.Read();
        EXPECT_FALSE(s.ChooseAlgorithms(hash_, cipher_, "", "")) << c.why;
        EXPECT_EQ(hash_.Algorithm(), "Message Digest 4") << c.why;
        EXPECT_EQ(cipher_.Algorithm(), "Blowfish") << c.why;
        // Even after the fallback, the key stays within 64 characters.
        EXPECT_LE(s.SettingsKey.size(), 64u) << c.why;
        // The next save makes a sound file again.
        s.SaveAlgorithms(hash_, cipher_, 0);
        TSettings next = settings();
        next.Read();
        // The file saved after the fallback is read back, giving the first-start algorithms.
        EXPECT_TRUE(next.ChooseAlgorithms(hash_, cipher_, "", "")) << c.why;
        EXPECT_EQ(hash_.Algorithm(), "Message Digest 4") << c.why;
    }
}

} // namespace
} // namespace morvel
