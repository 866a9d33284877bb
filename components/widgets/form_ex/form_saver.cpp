// The form extension's size and position store, in the program's INI file
// where the design had the registry.

#include "components/widgets/form_ex/form_ex_properties.h"

#include "components/base/ini_file.h"
#include "components/base/system_utils.h"

#include <QGuiApplication>
#include <QWidget>

#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace morvel {

namespace {

std::string programIniFileName()
{
    std::string name = ModuleFileName();
    const std::size_t dot = name.rfind('.');
    const std::size_t slash = name.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        name.erase(dot);
    return name + ".ini";
}

// The user's login name, or the user id where the system has no name for it.
std::string userName()
{
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        *found->pw_name)
        return found->pw_name;
    return std::to_string(geteuid());
}

std::optional<int> readInteger(const TIniFile& ini, const std::string& section, const char* key)
{
    if (!ini.ValueExists(section, key))
        return std::nullopt;
    // A value that is no number is skipped, as a missing one is.
    constexpr int kNotANumber = -2147483647 - 1;
    const int value = ini.ReadInteger(section, key, kNotANumber);
    return value == kNotANumber ? std::nullopt : std::optional<int>(value);
}

} // namespace

TFormSaver::TFormSaver(QWidget& form)
    : KeyName(QStringLiteral("Software\\") + QGuiApplication::applicationDisplayName() + QLatin1Char('\\') +
              form.windowTitle()),
      IniFileName(programIniFileName()), form_(form)
{}

std::string TFormSaver::Section() const
{
    const std::string key = KeyName.toStdString();
    return Global ? key : key + " (" + userName() + ")";
}

void TFormSaver::SaveFormSize()
{
    if (!Enabled)
        return;
    TIniFile ini(IniFileName);
    const std::string section = Section();
    // A file that cannot be written keeps what it had, as a registry key
    // that cannot be opened did.
    try {
        if (Size) {
            ini.WriteInteger(section, "Width", form_.width());
            ini.WriteInteger(section, "Height", form_.height());
        }
        if (Position) {
            ini.WriteInteger(section, "X", form_.x());
            ini.WriteInteger(section, "Y", form_.y());
        }
    } catch (const EIniFileException&) {}
}

void TFormSaver::LoadFormSize()
{
    if (!Enabled)
        return;
    const TIniFile ini(IniFileName);
    const std::string section = Section();
    if (Size) {
        if (const std::optional<int> width = readInteger(ini, section, "Width"))
            form_.resize(*width, form_.height());
        if (const std::optional<int> height = readInteger(ini, section, "Height"))
            form_.resize(form_.width(), *height);
    }
    if (Position) {
        if (const std::optional<int> x = readInteger(ini, section, "X"))
            form_.move(*x, form_.y());
        if (const std::optional<int> y = readInteger(ini, section, "Y"))
            form_.move(form_.x(), *y);
    }
}

} // namespace morvel
