#pragma once
// The main window's dialog for opening a file.

#include <QObject>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace morvel {

class TMvOpenDialog2000 : public QObject {
    Q_OBJECT
public:
    explicit TMvOpenDialog2000(QObject* owner = nullptr);

    QString FileName; // the file chosen; also the start
    QString InitialDir;
    QString Filter; // "Pictures (*.jpg *.cpg);;All files (*)"
    QString Title;

    // True when an existing file was chosen (FileName set).
    bool Execute(QWidget* owner = nullptr);

    // Runs the dialog modally; tests answer it without a user.
    std::function<int(QFileDialog&)> Runner;
};

} // namespace morvel
