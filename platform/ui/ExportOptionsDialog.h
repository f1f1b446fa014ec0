#pragma once

#include "platform/ui/Prompts.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;

namespace pelomir {

// The small dialog before an export's file dialog: the square's side, one of
// ExportChoice::kSides, and whether the corners are left transparent.
class ExportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kObjectName = "ExportOptions";

    explicit ExportOptionsDialog(const ExportRequest& request, QWidget* parent = nullptr);

    ExportChoice choice() const;

private:
    QButtonGroup* m_sides;
    QCheckBox* m_round;
};

} // namespace pelomir
