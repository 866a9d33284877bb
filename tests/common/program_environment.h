#pragma once
// The environment a test gives a program it starts: the caller's, with the
// test's own display, runtime and config folders in place of the caller's.
// Each name once: of two equal names in an environment the first wins, so a
// value appended after the caller's desktop's would lose to it, and the
// program would open on the user's display and join the user's instances. A
// Wayland display would take it to the caller's desktop too: it goes, and so
// do the caller's own test hooks (MORVEL_...).

#include <QProcessEnvironment>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace morvel::test {

// NAME=VALUE pairs a started program gets in place of the caller's.
using TEnvironmentValues = std::vector<std::pair<std::string, std::string>>;

// Names of the caller's desktop that no started program takes.
inline constexpr std::string_view kCallersDesktopNames[] = {"WAYLAND_DISPLAY"};
// Names the caller may have set for itself: the program's test hooks.
inline constexpr std::string_view kCallersHookPrefix = "MORVEL_";

// The display of programs a test starts offscreen: no desktop's, so that
// nothing of theirs is named after the caller's display.
inline constexpr const char* kOffscreenDisplay = ":97";

// The test's own display, runtime folder and config folder, as a started
// program is given them.
inline TEnvironmentValues TestPlace(const std::string& display, const std::string& runtime, const std::string& config)
{
    return {{"DISPLAY", display}, {"XDG_RUNTIME_DIR", runtime}, {"XDG_CONFIG_HOME", config}};
}

// Entries (NAME=VALUE, as environ holds them) with Values in place of the
// entries of their names, less the caller's desktop names and hooks, every
// name once.
inline std::vector<std::string> ProgramEnvironment(const std::vector<std::string>& entries,
                                                   const TEnvironmentValues& values)
{
    const auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    const auto replaced = [&values](std::string_view name) {
        for (const auto& [given, value] : values)
            if (name == given)
                return true;
        for (const std::string_view desktop : kCallersDesktopNames)
            if (name == desktop)
                return true;
        return name.starts_with(kCallersHookPrefix);
    };
    std::vector<std::string> result;
    for (const std::string& entry : entries) {
        const std::string_view name = nameOf(entry);
        bool seen = false;
        for (const std::string& kept : result)
            seen = seen || nameOf(kept) == name;
        if (!replaced(name) && !seen)
            result.push_back(entry);
    }
    for (const auto& [name, value] : values) {
        bool seen = false;
        for (const std::string& kept : result)
            seen = seen || nameOf(kept) == name;
        if (!seen) // the first of two equal names in Values wins, as in an environment
            result.push_back(name + "=" + value);
    }
    return result;
}

// This process's environment as entries.
inline std::vector<std::string> CallersEnvironment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

// The caller's environment made a started program's, for QProcess.
inline QProcessEnvironment ProgramProcessEnvironment(const TEnvironmentValues& values)
{
    QProcessEnvironment env;
    for (const std::string& entry : ProgramEnvironment(CallersEnvironment(), values)) {
        const std::size_t equals = entry.find('=');
        env.insert(QString::fromLocal8Bit(entry.substr(0, equals)),
                   QString::fromLocal8Bit(equals == std::string::npos ? std::string() : entry.substr(equals + 1)));
    }
    return env;
}

// The environment process Pid was started with, as entries; empty when it
// cannot be read.
inline std::vector<std::string> EnvironmentOf(pid_t pid)
{
    // A start returns once the new program's memory is there, a moment
    // before its environment is laid into it: read again until it is.
    std::string all;
    for (int tries = 0; all.empty() && tries < 1000; ++tries) {
        if (tries > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
        if (!file)
            break;
        all.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> entries;
    for (std::size_t at = 0, end; at < all.size(); at = end + 1) {
        end = all.find('\0', at);
        if (end == std::string::npos)
            end = all.size();
        entries.push_back(all.substr(at, end - at));
    }
    return entries;
}

// The values of Name in Entries, in their order: one, for a program started
// as it should be.
inline std::vector<std::string> ValuesOf(const std::vector<std::string>& entries, std::string_view name)
{
    std::vector<std::string> values;
    for (const std::string& entry : entries)
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            values.push_back(entry.substr(name.size() + 1));
    return values;
}

// A variable of this process set to Value (unset without one) for as long
// as this lives, so that the test's own calls see what its programs see; the
// value before comes back after.
class TVariableInUse {
public:
    TVariableInUse(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* before = std::getenv(name))
            before_ = before;
        set(value);
    }
    TVariableInUse(const TVariableInUse&) = delete;
    TVariableInUse& operator=(const TVariableInUse&) = delete;
    ~TVariableInUse() { set(before_); }

private:
    void set(const std::optional<std::string>& value) const
    {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }

    const char* name_;
    std::optional<std::string> before_;
};

} // namespace morvel::test
