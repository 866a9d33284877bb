#pragma once
// The options of the viewer panes, handed in and back as values.

#include "app/core/view_options.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QSpinBox;

namespace morvel {

class TForm_Options : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Options(QWidget* parent = nullptr);

    QCheckBox* CB_AutoSize;
    QCheckBox* CB_StayInFront;
    QCheckBox* CB_ZoomIn;
    QCheckBox* CB_ZoomOut;
    QSpinBox* SE_SlideInterval;
    QCheckBox* CB_ShowName;
    QCheckBox* CB_ShowNextName;
    QCheckBox* CB_Clear2RowText;
    QSpinBox* SE_AutoScroll;
    QSpinBox* SE_AutoScrollRows;

    // Shows Current modally; the options chosen on OK, nothing on Cancel.
    std::optional<TViewOptions> Execute(const TViewOptions& current);

protected:
    // Centred on the screen each time it shows.
    void showEvent(QShowEvent* event) override;
};

} // namespace morvel
