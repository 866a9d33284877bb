#pragma once
// The files the main window steps through, free of any widget: the folder's
// file list, the next and previous file around its ends, the nine lists the
// user fills, and which timer steps the kind of file shown.

#include "app/core/file_list_position.h"
#include "app/core/pane_choice.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morvel {

// What moves on by itself while the slideshow is on.
enum class TAutoStep { None, Slideshow, AutoScroll };

class TFileNavigator {
public:
    static constexpr int kSessionLists = 9;

    // The files of Current's folder, no folders, sorted by name without case
    // (names that differ only in case in byte order); only pictures when
    // Current is one. IsPicture tells a picture (a file whose name has no
    // kind by its bytes); without it a picture is known by its name alone.
    void Fill(const std::string& current, const std::function<bool(const std::string&)>& isPicture = {});
    void Clear()
    {
        files_.clear();
        around_.clear();
    }
    // The file the list was filled around: while none shows (its password
    // prompt was cancelled) Next and Previous step from there.
    const std::string& Around() const { return around_; }
    const std::vector<std::string>& Files() const { return files_; }
    // Drops Name from the list, as when it was moved, deleted or found missing.
    void Forget(const std::string& name);
    // Drops Name from the file list and the nine lists, as when it was
    // wiped: nothing offers it again. The index it stood at in the file
    // list; -1 when it was not there.
    int ForgetEverywhere(const std::string& name);

    // The index Next and Previous show from Current, around the ends; the
    // first or the last when Current is not in the list; -1 for no list.
    int NextIndex(const std::string& current) const;
    int PreviousIndex(const std::string& current) const;
    // Shows the file at Index (the first when out of range) through View;
    // when View dropped it from the list, the one that now stands there.
    // Returns the index shown last, -1 when the list ran empty.
    int ShowAt(int index, const std::function<void(const std::string&)>& view);

    TListPosition Position(const std::string& current) const { return ListPosition(files_, current); }

    // List N (1 to 9); null until something was added to it.
    const std::vector<std::string>* SessionList(int n) const;
    std::vector<std::string>* SessionList(int n);
    // Adds Name to list N once; true when it was added.
    bool AddToList(int n, const std::string& name);

    static TAutoStep AutoStepFor(TPaneKind shown);

private:
    std::vector<std::string> files_;
    std::string around_;
    std::array<std::optional<std::vector<std::string>>, kSessionLists> sessionLists_;
};

} // namespace morvel
