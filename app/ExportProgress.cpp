/*
 * Shows a cancellable progress dialog driven by the exporter's signals: the first progress report
 * creates it, later ones move its bar, and the finish signal takes it down.
 */
#include "app/ExportProgress.h"

#include "features/ExportHandler.h"
#include "features/Messages.h"

#include <QProgressDialog>

namespace pelomir {

ExportProgress::ExportProgress(ExportHandler& exporter, QWidget* window)
    : m_exporter(exporter), m_window(window) {
    connect(&exporter, &ExportHandler::progressed, this, &ExportProgress::progressed);
    connect(&exporter, &ExportHandler::finished, this, &ExportProgress::close);
}

ExportProgress::~ExportProgress() {
    // The window, as the dialog's parent, may have destroyed it already; the QPointer is then null
    // and this does nothing.
    delete m_dialog;
}

QProgressDialog* ExportProgress::makeDialog(int frames, QWidget* window) {
    auto* dialog = new QProgressDialog(messages::ExportProgressText, messages::CancelButton, 0,
                                       frames, window);
    dialog->setObjectName(QStringLiteral("ExportProgress"));
    dialog->setWindowTitle(messages::ExportTitle);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(kShownAfterMs);
    // With either of these left on, reaching the last frame would reset or hide the dialog before
    // close() runs.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    return dialog;
}

void ExportProgress::progressed(int done, int frames) {
    if (!m_dialog) {
        m_dialog = makeDialog(frames, m_window);
        connect(m_dialog, &QProgressDialog::canceled, &m_exporter, &ExportHandler::cancelWriting);
    }
    m_dialog->setValue(done);
}

void ExportProgress::close() {
    if (m_dialog) {
        // Deferred, as this may run inside a call of the dialog's own: setValue() on a modal
        // dialog processes events.
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
}

} // namespace pelomir
