#pragma once
// The shared map as the hand-over and the shared keys see it.

#include "app/instances/instance_handover.h"
#include "components/base/display_key.h"
#include "components/widgets/share_map/share_map.h"

namespace morvel {

class TShareMapValues : public THandOverValues {
public:
    explicit TShareMapValues(TShareMap& map) : map_(map) {}
    bool IsOpen() const override { return map_.IsOpen(); }
    int InstanceCount() override { return map_.InstanceCount(); }
    std::string Get(std::string_view name) const override { return map_.GetMapValue(name); }
    void Set(std::string_view name, std::string_view value) override { map_.SetMapValue(name, value); }
    bool TrySet(std::string_view name, std::string_view value) override
    {
        try {
            map_.SetMapValue(name, value);
            return true;
        } catch (const EShareMap&) {
            return false; // too large for the block, which it leaves as it was
        }
    }
    void Publish() override { map_.PublishStrings(); }

private:
    TShareMap& map_;
};

// The block of the instances on this process's display.
inline std::string InstanceMapName()
{
    return PerDisplayName("Morvel_MemShare");
}

// Opens Map as the one the program's instances on this display share,
// published by hand; True when another instance had made it. Raises the
// map's error when it cannot be opened.
inline bool OpenInstanceMap(TShareMap& map)
{
    map.SetMapName(InstanceMapName());
    map.SetMaxSize(4096);
    map.SetAutoSynchronize(false);
    map.SetOpenMapWhen(omOnCreate);
    map.Loaded();
    return map.MapExisted();
}

} // namespace morvel
