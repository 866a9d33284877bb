#include "app/window/start_settings.h"

#include "app/core/viewing_core.h"
#include "components/widgets/window/form_placement.h"

namespace morvel {

std::unique_ptr<TSettings> ReadStartSettings(const std::string& programFolder, TViewingCore& core)
{
    auto settings = std::make_unique<TSettings>(programFolder);
    THashManager& hash = core.Session().HashManager1();
    TCipherManager& cipher = core.Session().CipherManager1();
    // The algorithm settings are coded with these.
    hash.SetAlgorithm("Ripe Message Digest 320");
    cipher.SetAlgorithm("RC6");
    settings->Read();
    core.Options() = settings->ViewOptions();
    if (settings->ChooseAlgorithms(hash, cipher, core.SharedHashName(), core.SharedCipherName()))
        core.PublishAlgorithms();
    return settings;
}

void RestorePlacement(TMvFormPlacement& placement, const TSettings& settings)
{
    try {
        placement.SetIniFileName(settings.IniFileName());
        placement.SetActive(true);
        placement.RestorePlacement();
    } catch (...) {
        // A placement that cannot be read leaves the window where it is.
    }
}

} // namespace morvel
