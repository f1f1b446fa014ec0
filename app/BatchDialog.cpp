/*
 * Runs one batch at a time from a form: start() parses the pasted numbers, reads the form into
 * options and hands both, with the document, to a new BatchRun held in m_run. The run's
 * itemChanged signal leads to showItem(), which redraws one row and the bar; its finished signal
 * leads to ended(), which unlocks the form and shows the totals. List rows and run items share one
 * index, so the list is filled before the run starts.
 */
#include "app/BatchDialog.h"

#include "features/BatchMessages.h"
#include "features/BatchNumbers.h"
#include "features/Messages.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace pelomir {

namespace {

QString stateText(const BatchItem& item) {
    switch (item.state) {
    case BatchItem::State::Waiting:
        return messages::BatchWaiting;
    case BatchItem::State::Working:
        return messages::BatchWorking;
    case BatchItem::State::Written:
        return messages::batchWritten(QFileInfo(item.path).fileName()) +
               (item.small
                    ? QStringLiteral("（") + messages::BatchSmallAvatar + QStringLiteral("）")
                    : QString());
    case BatchItem::State::Failed:
        return messages::batchFailed(item.problem);
    case BatchItem::State::Cancelled:
        return messages::BatchCancelledState;
    }
    // Reached only if state holds none of the values above; the row then shows the number alone.
    return {};
}

} // namespace

BatchDialog::BatchDialog(QWidget* parent, const AvatarDocument& document, Prompts& prompts)
    : QDialog(parent), m_document(document), m_prompts(prompts) {
    setObjectName(QStringLiteral("批量制作"));
    setWindowTitle(messages::BatchTitle);
    // buildButtons() adds its row to the layout that buildForm() creates, and setFolder() and
    // setRunning() touch widgets from them, so this order is fixed.
    buildForm();
    buildButtons();
    setFolder(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    setRunning(false);
    // setRunning(false) leaves these two buttons as they are, and before a first run there is no
    // written picture to show and no failure to copy.
    m_openFolder->setEnabled(false);
    m_copy->setEnabled(false);
    resize(460, 520);
}

BatchDialog::~BatchDialog() = default;

void BatchDialog::buildForm() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(messages::BatchNumbersLabel, this));
    m_numbers = new QPlainTextEdit(this);
    // Tab moves on to the next field instead of being typed into the list.
    m_numbers->setTabChangesFocus(true);
    layout->addWidget(m_numbers, 1);
    auto* form = new QFormLayout;
    m_size = new QComboBox(this);
    m_size->addItems(messages::BatchSideTexts);
    // options() uses this index to pick from BatchOutput::kSides, so the texts must keep that
    // array's order.
    m_size->setCurrentIndex(1);
    m_round = new QCheckBox(messages::BatchRoundCheck, this);
    m_format = new QComboBox(this);
    // options() reads index 1 as JPEG and other indexes as PNG, so the order matters.
    m_format->addItems({QStringLiteral("PNG"), QStringLiteral("JPEG")});
    m_folder = new QLineEdit(this);
    m_chooseFolder = new QPushButton(messages::BatchChooseFolder, this);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_chooseFolder);
    form->addRow(messages::BatchSizeLabel, m_size);
    form->addRow(QString(), m_round);
    form->addRow(messages::BatchFormatLabel, m_format);
    form->addRow(messages::BatchFolderLabel, folderRow);
    layout->addLayout(form);
    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_note);
    m_progress = new QProgressBar(this);
    m_progress->setFormat(messages::batchProgress(0, 0));
    layout->addWidget(m_progress);
    m_states = new QListWidget(this);
    m_states->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_states, 2);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    connect(m_chooseFolder, &QPushButton::clicked, this, &BatchDialog::chooseFolder);
}

void BatchDialog::buildButtons() {
    auto* row = new QHBoxLayout;
    m_start = new QPushButton(messages::BatchStartButton, this);
    m_start->setDefault(true);
    m_cancel = new QPushButton(messages::CancelButton, this);
    m_openFolder = new QPushButton(messages::OpenFolderButton, this);
    m_copy = new QPushButton(messages::BatchCopyButton, this);
    m_close = new QPushButton(messages::BatchCloseButton, this);
    for (QPushButton* button : {m_start, m_cancel, m_openFolder, m_copy, m_close}) {
        // With auto-default off, focus on one of these five does not take Enter away from the
        // start button, the dialog's default.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    // The cast holds because buildForm() gave the dialog a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    connect(m_start, &QPushButton::clicked, this, &BatchDialog::start);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_run) {
            m_run->cancel();
        }
    });
    connect(m_openFolder, &QPushButton::clicked, this, [this] {
        if (!m_prompts.openFolder(m_folder->text())) {
            m_note->setText(messages::folderNotOpened(m_folder->text()));
        }
    });
    connect(m_copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(failedList()); });
    connect(m_close, &QPushButton::clicked, this, &BatchDialog::reject);
}

void BatchDialog::setFolder(const QString& folder) {
    m_folder->setText(QDir::toNativeSeparators(folder));
}

void BatchDialog::chooseFolder() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, messages::BatchFolderLabel, m_folder->text());
    if (!folder.isEmpty()) {
        setFolder(folder);
    }
}

BatchOptions BatchDialog::options() const {
    BatchOptions options;
    // A combo box with nothing selected reports -1, which the clamp turns into the first side.
    options.output.side = BatchOutput::kSides[std::clamp(m_size->currentIndex(), 0, 3)];
    options.output.round = m_round->isChecked();
    options.output.format = m_format->currentIndex() == 1 ? ExportFormat::Jpeg : ExportFormat::Png;
    options.folder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    // Default transfer options unless the test seam has replaced them. The number of jobs is not
    // set here, so the value BatchOptions starts with stands.
    options.http = m_http;
    return options;
}

// Whether a run can start; notes gets what the list leaves out, and why it cannot.
bool BatchDialog::startable(const NumberList& list, const BatchOptions& chosen,
                            QStringList* notes) {
    // Left-out numbers are noted but do not stop a run: nine usable numbers and one invalid give a
    // note and a run of nine.
    if (!list.invalid.isEmpty()) {
        *notes << messages::batchInvalid(list.invalid);
    }
    if (!list.duplicates.isEmpty()) {
        *notes << messages::batchDuplicates(list.duplicates);
    }
    // The first reason that applies is the one told. mkpath() comes last because it creates the
    // folder, missing parents included; it also succeeds when the folder is already there.
    if (list.numbers.isEmpty()) {
        *notes << messages::BatchNoNumbers;
    } else if (chosen.folder.isEmpty()) {
        *notes << messages::BatchFolderMissing;
    } else if (!QDir().mkpath(chosen.folder)) {
        *notes << messages::batchFolderUnusable(chosen.folder);
    } else {
        return true;
    }
    return false;
}

void BatchDialog::start() {
    const NumberList list = NumberList::parse(m_numbers->toPlainText());
    const BatchOptions chosen = options();
    QStringList notes;
    const bool starts = startable(list, chosen, &notes);
    // Set when the run starts too, so that it shows what was left out and an old note goes away
    // when there is nothing to say.
    m_note->setText(notes.join(QLatin1Char('\n')));
    if (!starts) {
        return;
    }
    // Destroys the previous run and the items failedList() read from it. The start button is
    // disabled during a run, so a click cannot replace one still going.
    m_run = std::make_unique<BatchRun>(m_document, list.numbers, chosen);
    // Connected before start(), so signals sent from within that call are not lost.
    connect(m_run.get(), &BatchRun::itemChanged, this, &BatchDialog::showItem);
    connect(m_run.get(), &BatchRun::finished, this, &BatchDialog::ended);
    m_states->clear();
    m_summary->clear();
    for (const BatchItem& item : m_run->items()) {
        m_states->addItem(item.number + QStringLiteral("  ") + stateText(item));
    }
    // startable() has ruled out an empty list, so the range is not 0 to 0, which QProgressBar
    // shows as a busy bar.
    m_progress->setRange(0, int(list.numbers.size()));
    m_progress->setValue(0);
    m_progress->setFormat(messages::batchProgress(0, int(list.numbers.size())));
    // Locked before start(): if the run ended inside that call, locking afterwards would undo the
    // unlocking in ended().
    setRunning(true);
    m_run->start();
}

void BatchDialog::showItem(int index) {
    const BatchItem& item = m_run->items()[size_t(index)];
    m_states->item(index)->setText(item.number + QStringLiteral("  ") + stateText(item));
    // The bar follows the count of ended items, not index: if the item at index 6 of 8 is the
    // first to end, the bar goes to 1.
    m_progress->setValue(m_run->ended());
    m_progress->setFormat(messages::batchProgress(m_run->ended(), int(m_run->items().size())));
}

void BatchDialog::ended() {
    setRunning(false);
    m_summary->setText(messages::batchSummary(m_run->count(BatchItem::State::Written),
                                              m_run->count(BatchItem::State::Failed),
                                              m_run->count(BatchItem::State::Cancelled)));
    // These two depend on the outcome, so they are set here from the counts and not by
    // setRunning().
    m_copy->setEnabled(m_run->count(BatchItem::State::Failed) > 0);
    m_openFolder->setEnabled(m_run->count(BatchItem::State::Written) > 0);
    // Sent last, so a listener finds the summary and the buttons in their final state.
    Q_EMIT runEnded();
}

QString BatchDialog::failedList() const {
    QStringList lines;
    // Before a first run there are no items, and the result is an empty string.
    if (m_run) {
        for (const BatchItem& item : m_run->items()) {
            if (item.state == BatchItem::State::Failed) {
                lines << item.number + QStringLiteral("：") +
                             messages::firstParagraph(item.problem);
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void BatchDialog::setRunning(bool running) {
    // Keeps the form equal to what the run was given. The list's type is spelled out because the
    // widgets' types differ and none could be deduced.
    for (QWidget* input : std::initializer_list<QWidget*>{m_numbers, m_size, m_round, m_format,
                                                          m_folder, m_chooseFolder, m_start}) {
        input->setEnabled(!running);
    }
    m_cancel->setEnabled(running);
    if (running) {
        m_openFolder->setEnabled(false);
        m_copy->setEnabled(false);
    }
}

void BatchDialog::reject() {
    // The run stays in m_run after the cancel, so signals it sends later still find its items.
    if (m_run && m_run->running()) {
        m_run->cancel();
    }
    QDialog::reject();
}

} // namespace pelomir
