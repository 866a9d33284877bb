/*
 * Keeps the viewer's options and, scrambled, the names of the user's hash and cipher algorithms in
 * an ini file. The constructor chooses where that file and the work folder live. Read loads
 * everything, and ChooseAlgorithms then decodes the stored names with a scrambler keyed by the
 * settings key. That key is rolled forward on each start, and SaveAlgorithms codes the names under
 * the rolled key and stores the key beside them. So Read must come before ChooseAlgorithms, and
 * ChooseAlgorithms before SaveAlgorithms, or the stored names will not decode on the next start.
 */
#include "app/core/settings.h"

#include "components/base/ini_file.h"
#include "components/base/runtime_folder.h"
#include "crypto/blank_text.h"
#include "crypto/cipher.h"
#include "crypto/exceptions.h"
#include "crypto/hash.h"
#include "crypto/managers.h"
#include "crypto/registry.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <random>

namespace morvel {

namespace {

constexpr const char* kSection = "Init";
constexpr const char* kHashKey = "FKQHDNM7LA1D8";
constexpr const char* kCipherKey = "9GEMXP4ADQMVZ";
constexpr const char* kSettingsKeyKey = "KUVXP6KDS7ZIL";
// The scrambler's own algorithms: changing them leaves stored names undecodable, which then falls
// back to a first start.
constexpr const char* kScrambleHash = "Ripe Message Digest 320";
constexpr const char* kScrambleCipher = "RC6";
// Used on a first start and whenever the stored names do not decode to registered algorithms.
constexpr const char* kFirstHash = "Message Digest 4";
constexpr const char* kFirstCipher = "Blowfish";
// Caps the settings key kept after it is rolled forward in ChooseAlgorithms.
constexpr std::size_t kSettingsKeyLength = 64;
// Highest resampling filter index; a stored Filter outside 0 to 10 is clamped into that range.
constexpr int kLastFilter = 10;

// A lone "/" is kept so the root stays a path; "/a//" becomes "/a".
std::string withoutTrailingSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// XDG_CONFIG_HOME counts only when it is absolute; otherwise HOME, then the password database's
// home, then /tmp is used, with "/.config" appended.
std::string configHome()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return withoutTrailingSlash(config);
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : "/tmp";
    }
    return withoutTrailingSlash(home) + "/.config";
}

// An empty name is refused before any lookup.
bool isRegistered(const std::string& name, TCryptClass base)
{
    return !name.empty() && FindRegisteredClass(name, base) != nullptr;
}

// The stored names are coded with managers of their own: the session's
// managers keep the user's algorithms, whatever ends the program and however
// often the settings are saved on the way.
struct TScrambler {
    explicit TScrambler(const std::string& settingsKey)
    {
        cipher.SetHashManager(&hash);
        hash.SetAlgorithm(kScrambleHash);
        cipher.SetAlgorithm(kScrambleCipher);
        cipher.InitKey(settingsKey);
    }

    THashManager hash;
    TCipherManager cipher;
};

// Creates each ancestor of an absolute folder in turn with mode 0700, and an existing part is not
// an error. Example: "/a/b" makes "/a", then "/a/b" once find returns npos and substr takes the
// whole string.
void makeFolders(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return; // the write that follows reports the problem
        if (slash == std::string::npos)
            return;
    }
}

} // namespace

// A writable program folder keeps the ini file and the work folder beside the executable.
// Otherwise the ini file goes under the config home and the work folder under the user's runtime
// folder, if there is one. The prefix is empty for the root so that paths do not begin with "//".
TSettings::TSettings(std::string programFolder)
{
    const std::string folder = withoutTrailingSlash(std::move(programFolder));
    const std::string prefix = folder == "/" ? std::string() : folder;
    if (access(folder.c_str(), W_OK) == 0) {
        iniFileName_ = prefix + "/Morvel.ini";
        defaultWorkDir_ = prefix + "/temp";
    } else {
        iniFileName_ = configHome() + "/Morvel/Morvel.ini";
        const std::string runtime = UserRuntimeFolder();
        defaultWorkDir_ = runtime.empty() ? prefix + "/temp" : runtime + "/Morvel-temp";
    }
    WorkDir = defaultWorkDir_;
    // The settings key starts as the work folder until Read finds a stored one.
    SettingsKey = WorkDir;

    // The generator is held by a shared pointer so that copies of random_ share one seeded state;
    // random_(n) yields 0 to n-1.
    auto generator = std::make_shared<std::mt19937>(std::random_device{}());
    random_ = [generator](int range) { return std::uniform_int_distribution<int>(0, range - 1)(*generator); };
}

// Missing keys take their defaults, counts are floored at 0 and an empty WorkDir falls back to the
// default. With no stored key, SettingsKey becomes the WorkDir just read.
void TSettings::Read()
{
    const TIniFile ini(iniFileName_);
    AutoSize = ini.ReadBool(kSection, "AutoSize", false);
    StayInFront = ini.ReadBool(kSection, "StayInFront", false);
    ZoomInToFit = ini.ReadBool(kSection, "ZoomInToFit", false);
    ZoomOutToFit = ini.ReadBool(kSection, "ZoomOutToFit", false);
    Clear2RowText = ini.ReadBool(kSection, "Clear2RowText", false);
    AutoScrollRows = ini.ReadInteger(kSection, "AutoScrollRows", 1);
    AutoScrollTicks = std::max(0, ini.ReadInteger(kSection, "AutoScrollTicks", 5));
    ShowImageName = ini.ReadBool(kSection, "ShowImageName", true);
    ShowImageNextName = ini.ReadBool(kSection, "ShowImageNextName", true);
    RetainPW = std::max(0, ini.ReadInteger(kSection, "RetainPW", 10));
    WorkDir = ini.ReadString(kSection, "WorkDir", defaultWorkDir_);
    if (WorkDir.empty())
        WorkDir = defaultWorkDir_;
    SlideShowWait = std::max(0, ini.ReadInteger(kSection, "SlideShowWait", 10));
    Filter = std::clamp(ini.ReadInteger(kSection, "Filter", 0), 0, kLastFilter);
    HashSetting = ini.ReadString(kSection, kHashKey, "");
    CipherSetting = ini.ReadString(kSection, kCipherKey, "");
    SettingsKey = ini.ReadString(kSection, kSettingsKeyKey, WorkDir);
}

// Makes the ini file's folder before writing; a name with no folder, or one directly in the root,
// needs none.
void TSettings::prepareFolder() const
{
    const std::size_t slash = iniFileName_.rfind('/');
    if (slash != std::string::npos && slash > 0)
        makeFolders(iniFileName_.substr(0, slash));
}

// Writes only the view options; RetainPW, WorkDir, Filter and the algorithm names stay as stored.
void TSettings::WriteOptions()
{
    prepareFolder();
    TIniFile ini(iniFileName_);
    ini.WriteBool(kSection, "AutoSize", AutoSize);
    ini.WriteBool(kSection, "StayInFront", StayInFront);
    ini.WriteBool(kSection, "ZoomInToFit", ZoomInToFit);
    ini.WriteBool(kSection, "ZoomOutToFit", ZoomOutToFit);
    ini.WriteBool(kSection, "Clear2RowText", Clear2RowText);
    ini.WriteBool(kSection, "ShowImageName", ShowImageName);
    ini.WriteBool(kSection, "ShowImageNextName", ShowImageNextName);
    ini.WriteInteger(kSection, "SlideShowWait", SlideShowWait);
    ini.WriteInteger(kSection, "AutoScrollRows", AutoScrollRows);
    ini.WriteInteger(kSection, "AutoScrollTicks", AutoScrollTicks);
}

// RetainPW and ResampleFilterIndex from Options are not taken over or written here.
void TSettings::WriteOptions(const TViewOptions& options)
{
    AutoSize = options.AutoSize;
    StayInFront = options.StayInFront;
    ZoomInToFit = options.ZoomInToFit;
    ZoomOutToFit = options.ZoomOutToFit;
    Clear2RowText = options.Clear2RowText;
    ShowImageName = options.ShowImageName;
    ShowImageNextName = options.ShowImageNextName;
    SlideShowWait = options.SlideShowWait;
    AutoScrollRows = options.AutoScrollRows;
    AutoScrollTicks = options.AutoScrollTicks;
    WriteOptions();
}

TViewOptions TSettings::ViewOptions() const
{
    return {.AutoSize = AutoSize,
            .StayInFront = StayInFront,
            .ZoomInToFit = ZoomInToFit,
            .ZoomOutToFit = ZoomOutToFit,
            .ShowImageName = ShowImageName,
            .ShowImageNextName = ShowImageNextName,
            .Clear2RowText = Clear2RowText,
            .SlideShowWait = SlideShowWait,
            .AutoScrollTicks = AutoScrollTicks,
            .AutoScrollRows = AutoScrollRows,
            .RetainPW = RetainPW,
            .ResampleFilterIndex = Filter};
}

// Returns true only when the stored names decoded to registered algorithms. Shared names take
// precedence and leave the settings key and the stored names untouched.
bool TSettings::ChooseAlgorithms(THashManager& hash, TCipherManager& cipher, const std::string& sharedHashName,
                                 const std::string& sharedCipherName)
{
    cipher.SetHashManager(&hash);
    if (!sharedHashName.empty() && !sharedCipherName.empty()) {
        hash.SetAlgorithm(sharedHashName);
        cipher.SetAlgorithm(sharedCipherName);
        return false;
    }

    // Keyed by the key as it was read, which is the key the stored names were coded under.
    TScrambler scrambler(SettingsKey);
    // First start: nothing to decode, so the key is only rolled and the first algorithms are
    // chosen.
    if (HashSetting.empty()) {
        SettingsKey = scrambler.cipher.EncodeText(SettingsKey);
        hash.SetAlgorithm(kFirstHash);
        cipher.SetAlgorithm(kFirstCipher);
        return false;
    }

    std::string hashName;
    std::string cipherName;
    bool decoded = true;
    try {
        hashName = std::string(TrimBlanks(scrambler.cipher.DecodeText(HashSetting)));
        cipherName = std::string(TrimBlanks(scrambler.cipher.DecodeText(CipherSetting)));
    } catch (const ECryptException&) {
        decoded = false;
    }
    if (!decoded) {
        // The cipher's chain was left part way: key it again for the next key.
        scrambler.cipher.InitKey(SettingsKey);
    }
    // Rolls the key with the same scrambler, so its new value depends on the old one and on how
    // far the chain went. SaveAlgorithms codes the names under this new key.
    SettingsKey = scrambler.cipher.EncodeText(SettingsKey);
    if (SettingsKey.size() > kSettingsKeyLength)
        SettingsKey.resize(kSettingsKeyLength);

    // A damaged file (or one saved under another key) does not decode, or
    // decodes to noise: start as on the first start rather than stop, or run
    // with whatever the noise selects.
    if (!decoded || !isRegistered(hashName, THash::StaticClass()) ||
        !isRegistered(cipherName, TCipher::StaticClass())) {
        // The coded forms are dropped so that they are never taken as names.
        HashSetting.clear();
        CipherSetting.clear();
        hash.SetAlgorithm(kFirstHash);
        cipher.SetAlgorithm(kFirstCipher);
        return false;
    }
    // The trimmed plain names replace the coded forms.
    HashSetting = hashName;
    CipherSetting = cipherName;
    hash.SetAlgorithm(HashSetting);
    cipher.SetAlgorithm(CipherSetting);
    return true;
}

// Appends 1 to 64 blanks, so a name's coded length varies between saves; ChooseAlgorithms trims
// them off again.
std::string TSettings::padded(const std::string& name)
{
    return name + std::string(static_cast<std::size_t>(1 + random_(64)), ' ');
}

void TSettings::SaveAlgorithms(THashManager& hash, TCipherManager& cipher, int filterIndex)
{
    prepareFolder();
    TIniFile ini(iniFileName_);
    // Made read-only by the user to keep it: the end of the program asks
    // nothing about it. Its stored key still opens its stored names.
    if (ini.ReadOnly())
        return;
    const std::string hashName = padded(hash.Algorithm());
    const std::string cipherName = padded(cipher.Algorithm());
    // A fresh scrambler is keyed by the key stored below; the hash name is coded before the cipher
    // name, matching the order ChooseAlgorithms decodes them in, since the cipher's chain carries
    // from one to the next.
    TScrambler scrambler(SettingsKey);

    Filter = filterIndex;
    ini.WriteInteger(kSection, "Filter", filterIndex);
    HashSetting = scrambler.cipher.EncodeText(hashName);
    CipherSetting = scrambler.cipher.EncodeText(cipherName);
    ini.WriteString(kSection, kSettingsKeyKey, SettingsKey);
    ini.WriteString(kSection, kHashKey, HashSetting);
    ini.WriteString(kSection, kCipherKey, CipherSetting);
}

// Zero or negative seconds give 0. The value is capped so the product fits an int: 3,000,000
// seconds gives 2,147,483,000 ms.
int TSettings::IntervalMs(int seconds)
{
    if (seconds <= 0)
        return 0;
    return std::min(seconds, INT_MAX / 1000) * 1000;
}

} // namespace morvel
