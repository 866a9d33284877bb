// URL and frame target of a link; the two are always set or cleared together.
#pragma once

#include <string>

namespace morvel::htmlview {

class TUrlTarget {
public:
    TUrlTarget() = default;
    TUrlTarget(std::string url, std::string target) : linkUrl_(std::move(url)), linkTarget_(std::move(target)) {}

    const std::string& LinkUrl() const { return linkUrl_; }
    const std::string& LinkTarget() const { return linkTarget_; }

    void Assign(const std::string& url, const std::string& target)
    {
        linkUrl_ = url;
        linkTarget_ = target;
    }
    void Clear()
    {
        linkUrl_.clear();
        linkTarget_.clear();
    }

    friend bool operator==(const TUrlTarget&, const TUrlTarget&) = default;

private:
    std::string linkUrl_;
    std::string linkTarget_;
};

} // namespace morvel::htmlview
