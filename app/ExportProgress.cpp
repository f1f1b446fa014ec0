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
    delete m_dialog;
}

void ExportProgress::progressed(int done, int frames) {
    if (!m_dialog) {
        m_dialog = new QProgressDialog(messages::ExportProgressText, messages::CancelButton, 0,
                                       frames, m_window);
        m_dialog->setObjectName(QStringLiteral("ExportProgress"));
        m_dialog->setWindowTitle(messages::ExportTitle);
        m_dialog->setWindowModality(Qt::WindowModal);
        m_dialog->setMinimumDuration(kShownAfterMs);
        m_dialog->setAutoReset(false);
        m_dialog->setAutoClose(false);
        connect(m_dialog, &QProgressDialog::canceled, &m_exporter, &ExportHandler::cancelWriting);
    }
    m_dialog->setValue(done);
}

void ExportProgress::close() {
    if (m_dialog) {
        m_dialog->deleteLater();
        m_dialog = nullptr;
    }
}

} // namespace pelomir
