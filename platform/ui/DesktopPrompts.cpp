#include "platform/ui/DesktopPrompts.h"

#include "platform/ui/ExportOptionsDialog.h"
#include "platform/ui/MessageText.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>
#include <algorithm>

namespace pelomir {

namespace {

void configure(QFileDialog& dialog, const FileRequest& request,
               QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen) {
    dialog.setObjectName(request.name);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(request.mustExist && mode == QFileDialog::AcceptOpen
                           ? QFileDialog::ExistingFile
                           : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!request.title.isEmpty()) {
        dialog.setWindowTitle(request.title);
    }
    dialog.setNameFilters(request.nameFilters);
    if (request.selectedFilter >= 0 && request.selectedFilter < request.nameFilters.size()) {
        dialog.selectNameFilter(request.nameFilters[request.selectedFilter]);
    }
    if (!request.defaultSuffix.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultSuffix);
    }
    dialog.setDirectory(request.directory);
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
}

// A message box centred on the window it belongs to, whatever its size: Qt places a box before
// the box has its final size (it sizes itself as it shows), and guesses the frames of windows.
class CentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    // The text with each path in it on one line: at 200 % a box is narrow, and a path broken
    // at its separators ("C:" / "\users\…") cannot be read back.
    void setMessage(const QString& text) {
        setTextFormat(Qt::RichText);
        setText(messageHtml(text, fontMetrics(), lineWidth()));
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // the box takes its final size here
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (!owner || !owner->isVisible()) {
            return;
        }
        QRect placed(QPoint(), size());
        placed.moveCenter(owner->frameGeometry().center());
        if (const QScreen* screen = owner->screen()) {
            const QRect area = screen->availableGeometry();
            placed.moveLeft(std::clamp(placed.left(), area.left(),
                                       std::max(area.left(), area.right() - placed.width() + 1)));
            placed.moveTop(std::clamp(placed.top(), area.top(),
                                      std::max(area.top(), area.bottom() - placed.height() + 1)));
        }
        move(placed.topLeft());
    }

private:
    // Qt gives a box's text half the screen's width, and no more than 500 pixels, before it
    // widens the box for a line that does not break.
    int lineWidth() const {
        const QWidget* owner = parentWidget() ? parentWidget()->window() : this;
        const QScreen* shown = owner->screen();
        const int screenWidth = shown ? shown->availableGeometry().width() : 1024;
        return std::max(160, std::min(500, screenWidth / 2));
    }
};

// "PNG 图片 (*.png)" -> "png".
QString firstSuffixOf(const QString& filter) {
    static const QRegularExpression suffix(QStringLiteral("\\*\\.(\\w+)"));
    return suffix.match(filter).captured(1);
}

} // namespace

// The copy button leaves the box open: it is taken off the button box's own handling, which
// would close the box on any button.
void DesktopPrompts::offerReport(QMessageBox& box, const QString& text, const QString& title) {
    if (!m_report) {
        return;
    }
    QPushButton* copy = box.addButton(m_reportButton, QMessageBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyDetails"));
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) {
        QObject::disconnect(copy, &QAbstractButton::clicked, buttons, nullptr);
    }
    QObject::connect(copy, &QAbstractButton::clicked, &box, [this, text, title] {
        QGuiApplication::clipboard()->setText(m_report(title, text));
    });
}

void DesktopPrompts::message(const QString& text, MessageKind kind, const QString& title) {
    CentredBox box(m_parent);
    box.setWindowTitle(title);
    box.setMessage(text);
    box.setIcon(QMessageBox::Warning);
    box.setStandardButtons(QMessageBox::Ok);
    if (kind == MessageKind::Failure) {
        offerReport(box, text, title);
    }
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void DesktopPrompts::setReport(const QString& buttonText, Report report) {
    m_reportButton = buttonText;
    m_report = std::move(report);
}

int DesktopPrompts::choice(const QString& text, const QString& title, const QStringList& buttons) {
    CentredBox box(m_parent);
    box.setWindowTitle(title);
    box.setMessage(text);
    box.setIcon(QMessageBox::NoIcon);
    // One role for all keeps them in the order given on every desktop.
    QList<QAbstractButton*> added;
    for (const QString& button : buttons) {
        added.append(box.addButton(button, QMessageBox::AcceptRole));
    }
    if (!added.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(added.last()));
        box.setEscapeButton(added.last());
    }
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    const qsizetype pressed = added.indexOf(box.clickedButton());
    return int(pressed < 0 ? added.size() - 1 : pressed);
}

std::optional<QString> DesktopPrompts::openFile(const FileRequest& request) {
    QFileDialog dialog(m_parent);
    dialog.setWindowModality(Qt::WindowModal);
    configure(dialog, request);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

std::optional<ExportChoice> DesktopPrompts::exportOptions(const ExportRequest& request) {
    ExportOptionsDialog dialog(request, m_parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.choice();
}

bool DesktopPrompts::replaceAllowed(const QString& path, const QString& title) {
    const QString text = QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                             .arg(QFileInfo(path).fileName());
    return QMessageBox::warning(m_parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

// The ending typed wins: the dialog is given no default ending, which a native dialog would
// add to "export1.jpg" as well. A name without one gets the chosen type's here, and is asked
// about when that file is there; the dialog asks about any other.
std::optional<QString> DesktopPrompts::saveFile(const FileRequest& request) {
    FileRequest asked = request;
    asked.defaultSuffix.clear();
    for (;;) {
        QFileDialog dialog(m_parent);
        dialog.setWindowModality(Qt::WindowModal);
        configure(dialog, asked, QFileDialog::AcceptSave);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        const QFileInfo typed(dialog.selectedFiles().constFirst());
        QString suffix = firstSuffixOf(dialog.selectedNameFilter());
        if (suffix.isEmpty()) {
            suffix = request.defaultSuffix;
        }
        if (!typed.suffix().isEmpty() || suffix.isEmpty()) {
            return typed.absoluteFilePath();
        }
        const QString path = typed.absoluteFilePath() + u'.' + suffix;
        if (!QFileInfo::exists(path) || replaceAllowed(path, dialog.windowTitle())) {
            return path;
        }
        asked.directory = typed.absolutePath();
        asked.fileName = QFileInfo(path).fileName();
        asked.selectedFilter = int(request.nameFilters.indexOf(dialog.selectedNameFilter()));
    }
}

bool DesktopPrompts::openFolder(const QString& folder) {
    // fromLocalFile() takes the text as a path, so a # or % in a folder's name is not read as URL
    // syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace pelomir
