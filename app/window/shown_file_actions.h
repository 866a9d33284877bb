#pragma once
// What the File menu does to the file the user sees: copy or move it to a
// folder the user names, wipe it, or add it to one of the nine lists. The
// questions and messages are asked over the window given.

#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace morvel {

class TFileNavigator;
struct TCopyChoice;

class TShownFileActions {
public:
    struct THooks {
        // The file the user sees; empty: none.
        std::function<std::string()> ShownFile;
        // Where File goes (Move: a move, else a copy); nothing on Cancel.
        std::function<std::optional<TCopyChoice>(const std::string& file, bool move)> ChooseTarget;
        // The panel that reports what was done.
        std::function<void(const QString& text)> Report;
        // Shows File in place of a wiped one; empty: empties the panes.
        std::function<void(const std::string& file)> Show;
        // Shows File, moved from the file shown, with the files of its folder.
        std::function<void(const std::string& file)> Follow;
    };

    TShownFileActions(QWidget* window, TFileNavigator& navigator, THooks hooks)
        : window_(window), navigator_(navigator), hooks_(std::move(hooks))
    {}

    // A moved file shows at its new name and place.
    void CopyOrMove(bool move);
    // Wipes the file after a question that names it; Enter keeps it. The
    // file that takes its place in the list shows next (around the end, as
    // Next steps), or the panes empty when none does.
    void Delete();
    // Adds the file to list N (1 to 9) once.
    void AddToList(int n);

private:
    // Shows the file that stands at At now that Wiped left the list.
    void showInstead(const std::string& wiped, int at);

    QWidget* window_;
    TFileNavigator& navigator_;
    THooks hooks_;
};

} // namespace morvel
