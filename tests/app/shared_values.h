#pragma once
// The values instances share, without a shared map: every instance of a test
// reads and writes one set, as instances do over the map.

#include "app/instances/instance_handover.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace morvel::test {

// Publish counts what reached the others.
class SharedValues : public THandOverValues {
public:
    bool open = true;
    int instances = 2;
    int published = 0;
    std::map<std::string, std::string, std::less<>> values;
    std::size_t room = 4096; // bytes of all values together, as in the block

    bool IsOpen() const override { return open; }
    int InstanceCount() override { return instances; }
    std::string Get(std::string_view name) const override
    {
        const auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    }
    // An empty value is no line, as in the map.
    void Set(std::string_view name, std::string_view value) override
    {
        if (value.empty())
            values.erase(std::string(name));
        else
            values[std::string(name)] = value;
    }
    bool TrySet(std::string_view name, std::string_view value) override
    {
        std::size_t used = value.size();
        for (const auto& [key, held] : values)
            if (key != name)
                used += held.size();
        if (used > room)
            return false;
        Set(name, value);
        return true;
    }
    void Publish() override { ++published; }
};

} // namespace morvel::test
