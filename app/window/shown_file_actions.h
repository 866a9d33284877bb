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
    };

    TShownFileActions(QWidget* window, TFileNavigator& navigator, THooks hooks)
        : window_(window), navigator_(navigator), hooks_(std::move(hooks))
    {}

    void CopyOrMove(bool move);
    // Wipes the file after a question that names it; Enter keeps it.
    void Delete();
    // Adds the file to list N (1 to 9) once.
    void AddToList(int n);

private:
    QWidget* window_;
    TFileNavigator& navigator_;
    THooks hooks_;
};

} // namespace morvel
