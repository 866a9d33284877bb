#pragma once
// The options of the viewer panes; the main window fills and reads it.

#include <QDialog>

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

protected:
    // Centred on the screen each time it shows.
    void showEvent(QShowEvent* event) override;
};

} // namespace morvel
