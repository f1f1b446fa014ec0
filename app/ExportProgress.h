#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

namespace pelomir {

class ExportHandler;

// The progress of an animation's export over the window, once it has taken half a second,
// with a button that cancels it.
class ExportProgress : public QObject {
    Q_OBJECT
public:
    static constexpr int kShownAfterMs = 500;

    ExportProgress(ExportHandler& exporter, QWidget* window);
    ~ExportProgress() override;

    // The dialog as it shows an export of frames.
    static QProgressDialog* makeDialog(int frames, QWidget* window);
    // The dialog while an export goes on; null otherwise.
    QProgressDialog* dialog() const { return m_dialog.data(); }

private:
    void progressed(int done, int frames);
    void close();

    ExportHandler& m_exporter;
    QWidget* m_window;
    QPointer<QProgressDialog> m_dialog;
};

} // namespace pelomir
