// URL and frame target of a link; the two are always set or cleared together.
#pragma once

#include <string>

namespace morvel::htmlview {

class TUrlTarget {
public:
    TUrlTarget() = default;
    TUrlTarget(std::string url, std::string target) : FLinkUrl(std::move(url)), FLinkTarget(std::move(target)) {}

    const std::string& LinkUrl() const { return FLinkUrl; }
    const std::string& LinkTarget() const { return FLinkTarget; }

    void Assign(const std::string& url, const std::string& target)
    {
        FLinkUrl = url;
        FLinkTarget = target;
    }
    void Clear()
    {
        FLinkUrl.clear();
        FLinkTarget.clear();
    }

    friend bool operator==(const TUrlTarget&, const TUrlTarget&) = default;

private:
    std::string FLinkUrl;
    std::string FLinkTarget;
};

} // namespace morvel::htmlview
