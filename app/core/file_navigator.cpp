/*
 * Keeps the folder list the main window steps through, and nine user lists. Fill rebuilds the
 * folder list around a file; Next and Previous indices wrap around its ends. ShowAt hands names to
 * a view callback, which may drop them through Forget, and moves on to whatever then stands at the
 * index. The user lists start absent and are created on their first addition.
 */
#include "app/core/file_navigator.h"

#include "app/core/encrypted_names.h"
#include "components/base/file_utils.h"
#include "components/widgets/encoding/qt_file_names.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace morvel {

namespace {

int indexIn(const std::vector<std::string>& list, const std::string& name)
{
    const auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

} // namespace

void TFileNavigator::Fill(const std::string& current, const std::function<bool(const std::string&)>& isPicture)
{
    namespace fs = std::filesystem;
    files_.clear();
    around_ = current;
    const std::string folder = ExtractFilePath(current);
    const auto picture = [&](const std::string& name) { return isPicture ? isPicture(name) : IsImageName(name); };
    const bool picturesOnly = picture(current);
    std::error_code ec;
    // A name without a folder is listed from the current directory; an error opening or stepping
    // the folder ends the listing with what was gathered.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (NotAFileReason(folder + name).empty() && (!picturesOnly || picture(folder + name)))
            files_.push_back(folder + name);
    }
    // Ties between names that compare equal without case fall back to byte order, so the sort has
    // one fixed order.
    std::sort(files_.begin(), files_.end(), [](const std::string& a, const std::string& b) {
        const int order = ToQtFileName(a).compare(ToQtFileName(b), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
}

void TFileNavigator::Forget(const std::string& name)
{
    const int at = indexIn(files_, name);
    if (at >= 0)
        files_.erase(files_.begin() + at);
}

int TFileNavigator::ForgetEverywhere(const std::string& name)
{
    // Taken before Forget erases the entry, so the caller learns where it stood.
    const int at = indexIn(files_, name);
    Forget(name);
    for (auto& list : sessionLists_)
        if (list)
            std::erase(*list, name);
    return at;
}

int TFileNavigator::NextIndex(const std::string& current) const
{
    if (files_.empty())
        return -1;
    const int i = indexIn(files_, current);
    // With five files, index 4 wraps to 0, and a name not in the list (-1) also gives 0.
    return i < 0 || i == static_cast<int>(files_.size()) - 1 ? 0 : i + 1;
}

int TFileNavigator::PreviousIndex(const std::string& current) const
{
    if (files_.empty())
        return -1;
    const int i = indexIn(files_, current);
    // With five files, index 0 and a missing name (-1) both give 4.
    return (i <= 0 ? static_cast<int>(files_.size()) : i) - 1;
}

int TFileNavigator::ShowAt(int index, const std::function<void(const std::string&)>& view)
{
    while (!files_.empty()) {
        if (index < 0 || index >= static_cast<int>(files_.size()))
            index = 0;
        const std::size_t before = files_.size();
        // A copy: View may drop the name from the list.
        const std::string name = files_[static_cast<std::size_t>(index)];
        view(name);
        // A list that did not shrink means the view kept the file; otherwise the same index now
        // names the next file, or wraps to 0 past the end.
        if (files_.size() >= before)
            return index;
    }
    return -1;
}

const std::vector<std::string>* TFileNavigator::SessionList(int n) const
{
    if (n < 1 || n > kSessionLists)
        return nullptr;
    const auto& list = sessionLists_[static_cast<std::size_t>(n - 1)];
    return list ? &*list : nullptr;
}

std::vector<std::string>* TFileNavigator::SessionList(int n)
{
    // The const overload does the range check, and this one only drops const from its result.
    return const_cast<std::vector<std::string>*>(std::as_const(*this).SessionList(n));
}

bool TFileNavigator::AddToList(int n, const std::string& name)
{
    if (n < 1 || n > kSessionLists || name.empty())
        return false;
    auto& list = sessionLists_[static_cast<std::size_t>(n - 1)];
    // Created on the first addition, so SessionList returns null until then.
    if (!list)
        list.emplace();
    if (std::find(list->begin(), list->end(), name) != list->end())
        return false;
    list->push_back(name);
    return true;
}

TAutoStep TFileNavigator::AutoStepFor(TPaneKind shown)
{
    if (shown == TPaneKind::Picture)
        return TAutoStep::Slideshow;
    return shown == TPaneKind::Html ? TAutoStep::None : TAutoStep::AutoScroll;
}

} // namespace morvel
