#pragma once

#include "platform/ui/Prompts.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;

namespace pelomir {

// The small dialog before an export's file dialog: the square's side, one of
// ExportChoice::kSides, and whether the corners are left transparent; beside them the
// result as it will look, and under them why a choice will not be sharp. Both follow the
// choice as it changes.
class ExportOptionsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kObjectName = "ExportOptions";
    static constexpr const char* kPreviewName = "ExportPreview";
    static constexpr const char* kWarningName = "ExportWarning";
    // The preview's side in logical pixels.
    static constexpr int kPreviewSide = 160;

    explicit ExportOptionsDialog(const ExportRequest& request, QWidget* parent = nullptr);

    ExportChoice choice() const;

private:
    QWidget* optionsColumn(const ExportRequest& request);
    QWidget* previewColumn(const ExportRequest& request);
    void follow();

    ExportRequest m_request;
    QButtonGroup* m_sides;
    QCheckBox* m_round;
    QLabel* m_warning = nullptr;
    QLabel* m_preview = nullptr;
};

} // namespace pelomir
