#pragma once
// The settings file "Morvel.ini", section "Init": viewer options, work
// folder, resample filter and the chosen algorithms. The algorithm names are
// stored scrambled: each is padded with 1 to 64 spaces and encrypted (RC6,
// key from "Ripe Message Digest 320") under a settings key that is itself
// re-encrypted at every start. The file is opened and closed around every
// read and write; nothing is cached between.

#include "app/core/view_options.h"

#include <functional>
#include <string>

namespace morvel {

class TCipherManager;
class THashManager;

class TSettings {
public:
    // programFolder: the folder of the executable (with or without a trailing
    // '/'). When it cannot be written, the file is
    // $XDG_CONFIG_HOME/Morvel/Morvel.ini and the default work folder
    // <user runtime folder>/Morvel-temp.
    explicit TSettings(std::string programFolder);

    const std::string& IniFileName() const { return iniFileName_; }
    // Program folder + "/temp" (or the runtime fallback), without '/' at the end.
    const std::string& DefaultWorkDir() const { return defaultWorkDir_; }

    // Values of the keys, in the file's order; the defaults are those of a
    // missing file.
    bool AutoSize = false;
    bool StayInFront = false;
    bool ZoomInToFit = false;
    bool ZoomOutToFit = false;
    bool Clear2RowText = false;
    int AutoScrollRows = 1;
    int AutoScrollTicks = 5; // seconds, 0 = off
    bool ShowImageName = true;
    bool ShowImageNextName = true;
    int RetainPW = 10;         // seconds, 0 = no lingering
    std::string WorkDir;       // as read, without a '/' appended
    int SlideShowWait = 10;    // seconds, 0 = off
    int Filter = 0;            // row of the resample-filter table, 0..10
    std::string HashSetting;   // FKQHDNM7LA1D8
    std::string CipherSetting; // 9GEMXP4ADQMVZ
    std::string SettingsKey;   // KUVXP6KDS7ZIL

    // Reads every key. Out-of-range values are brought into range: Filter to
    // 0..10, intervals and RetainPW below 0 to 0, an empty WorkDir to the
    // default.
    void Read();

    // The options dialog's OK: AutoSize, StayInFront, ZoomInToFit,
    // ZoomOutToFit, Clear2RowText, ShowImageName, ShowImageNextName,
    // SlideShowWait, AutoScrollRows, AutoScrollTicks.
    // Raises EIniFileException when the file cannot be written.
    void WriteOptions();
    // The same after taking the options dialog's ten values from Options.
    void WriteOptions(const TViewOptions& options);
    // The viewer options as read; ResampleFilterIndex is Filter.
    TViewOptions ViewOptions() const;

    // The algorithm choice at start, after Read. With both shared names (from
    // a running instance) those are selected and the key stays as read.
    // Else the stored names are decoded under SettingsKey, which then becomes
    // its own encryption (cut to 64 characters); a value that does not decode
    // to registered names selects the first start's algorithms. Without
    // stored names (first start): "Message Digest 4" and "Blowfish".
    // Returns True when the names came from the file: the caller then puts
    // the managers' Algorithm() into the shared map as mHA and mCA and
    // publishes. Links the cipher manager to the hash manager; the stored
    // names are decoded with managers of its own.
    bool ChooseAlgorithms(THashManager& hash, TCipherManager& cipher, const std::string& sharedHashName,
                          const std::string& sharedCipherName);

    // The save at the end: Filter, then the settings key and both names of
    // Hash and Cipher, padded and encrypted under it with managers of its
    // own, so Hash and Cipher keep their algorithms. Nothing for a file the
    // user made read-only; raises EIniFileException when it cannot be written.
    void SaveAlgorithms(THashManager& hash, TCipherManager& cipher, int filterIndex);

    // Timer interval for a number of seconds: 0 (do not start the timer) for
    // 0 or less, and no more than the largest interval a timer takes.
    static int IntervalMs(int seconds);

    // Random(n), 0..n-1, for the padding; tests make it predictable.
    void SetRandom(std::function<int(int)> random) { random_ = std::move(random); }

private:
    void prepareFolder() const;
    std::string padded(const std::string& name);

    std::string iniFileName_;
    std::string defaultWorkDir_;
    std::function<int(int)> random_;
};

} // namespace morvel
