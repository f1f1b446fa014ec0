/*
 * Builds a dialog from an ExportRequest and reads the checked widgets back as an ExportChoice. The
 * constructor lays out the columns, connects the radio buttons and the check box to follow(), then
 * calls it once itself. follow() passes the result of choice() to the request's warning and
 * preview callbacks. The label for either stays null when the request lacks that callback, so
 * follow() tests the labels. The request is copied because its callbacks are used for as long as
 * the dialog lives.
 */
#include "platform/ui/ExportOptionsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pelomir {

namespace {

const QColor kWarningColour(0xb0, 0x4a, 0x00);

// Grey and white squares behind the preview, so that transparent corners show as such.
QPixmap overSquares(const QImage& picture, int side, qreal ratio) {
    // Sized in device pixels but painted in logical ones: side 160 at ratio 1.5 gives 240 by 240
    // pixels, while the coordinates below still run from 0 to 160.
    QPixmap out(QSize(side, side) * ratio);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::white);
    QPainter p(&out);
    constexpr int kCell = 8;
    for (int y = 0; y < side; y += kCell) {
        // Odd rows start one cell further right: the row at y = 0 has grey at x = 0, 16, 32, the
        // one at y = 8 at 8, 24, 40.
        for (int x = (y / kCell) % 2 * kCell; x < side; x += 2 * kCell) {
            p.fillRect(x, y, kCell, kCell, QColor(0xe4, 0xe4, 0xe4));
        }
    }
    p.drawImage(QRectF(0, 0, side, side), picture);
    return out;
}

} // namespace

ExportOptionsDialog::ExportOptionsDialog(const ExportRequest& request, QWidget* parent)
    : QDialog(parent), m_request(request), m_sides(new QButtonGroup(this)),
      m_round(new QCheckBox(request.roundText, this)) {
    setObjectName(QString::fromLatin1(kObjectName));
    setWindowTitle(request.title);
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    columns->addWidget(optionsColumn(request), 0, Qt::AlignTop);
    if (request.preview) {
        columns->addSpacing(16);
        columns->addWidget(previewColumn(request), 0, Qt::AlignTop);
    }
    layout->addLayout(columns);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* next = buttons->addButton(request.nextButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(request.cancelButton, QDialogButtonBox::RejectRole);
    next->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Switching sides toggles two buttons, one off and one on; reacting to the one going on
    // redraws the preview once per switch.
    connect(m_sides, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on) {
            follow();
        }
    });
    connect(m_round, &QCheckBox::toggled, this, &ExportOptionsDialog::follow);
    // The initial checks were set before the connections existed, so the preview is still blank
    // and the warning still holds the text measured last.
    follow();
}

QWidget* ExportOptionsDialog::optionsColumn(const ExportRequest& request) {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(request.sizeLabel, column));
    int index = 0;
    for (const int side : ExportChoice::kSides) {
        auto* button = new QRadioButton(request.sideTexts.value(index), column);
        // The first button is checked as a fallback; when a later side matches the proposal,
        // adding its checked button to the exclusive group unchecks the first.
        button->setChecked(side == request.proposed.side || index == 0);
        // The side itself is the button's id, which choice() reads back.
        m_sides->addButton(button, side);
        layout->addWidget(button);
        ++index;
    }
    if (request.warning) {
        m_warning = new QLabel(column);
        m_warning->setObjectName(QString::fromLatin1(kWarningName));
        QPalette palette = m_warning->palette();
        palette.setColor(QPalette::WindowText, kWarningColour);
        m_warning->setPalette(palette);
        // Room for the longest warning, so that the dialog keeps its size as choices change.
        QSize room;
        for (const int side : ExportChoice::kSides) {
            m_warning->setText(request.warning(ExportChoice{side, request.proposed.round}));
            // Width and height grow separately: hints of 200 by 20 and 150 by 40 reserve 200 by
            // 40.
            room = room.expandedTo(m_warning->sizeHint());
        }
        m_warning->setMinimumSize(room);
        m_warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout->addSpacing(4);
        layout->addWidget(m_warning); // a line a point, never broken inside one
    }
    layout->addSpacing(8);
    m_round->setParent(column);
    m_round->setChecked(request.proposed.round);
    layout->addWidget(m_round);
    if (!request.roundNote.isEmpty()) {
        // Small print in the text's own colour: a note, not a disabled control.
        auto* note = new QLabel(request.roundNote, column);
        note->setContentsMargins(22, 0, 0, 0);
        QFont small = note->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        note->setFont(small);
        layout->addWidget(note);
    }
    if (!request.motionNote.isEmpty()) {
        auto* motion = new QLabel(request.motionNote, column);
        motion->setObjectName(QStringLiteral("ExportMotionNote"));
        motion->setWordWrap(true);
        layout->addWidget(motion);
    }
    layout->addStretch();
    return column;
}

// Called when the request has a preview callback, which lets follow() use that callback whenever
// m_preview is set.
QWidget* ExportOptionsDialog::previewColumn(const ExportRequest& request) {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!request.previewLabel.isEmpty()) {
        layout->addWidget(new QLabel(request.previewLabel, column));
    }
    m_preview = new QLabel(column);
    m_preview->setObjectName(QString::fromLatin1(kPreviewName));
    m_preview->setFixedSize(kPreviewSide, kPreviewSide);
    layout->addWidget(m_preview);
    return column;
}

// The preview and the warning for the choice as it is now.
void ExportOptionsDialog::follow() {
    const ExportChoice now = choice();
    if (m_warning) {
        m_warning->setText(m_request.warning(now));
    }
    if (m_preview) {
        const qreal ratio = devicePixelRatioF();
        // At ratio 1.25 this asks for 200 pixels, the size overSquares() paints at, so a picture
        // of that size is not rescaled.
        const int pixels = qRound(kPreviewSide * ratio);
        m_preview->setPixmap(overSquares(m_request.preview(now, pixels), kPreviewSide, ratio));
    }
}

ExportChoice ExportOptionsDialog::choice() const {
    ExportChoice choice;
    // checkedId() is -1 with no button checked; the side then keeps ExportChoice's own default.
    if (m_sides->checkedId() > 0) {
        choice.side = m_sides->checkedId();
    }
    choice.round = m_round->isChecked();
    return choice;
}

} // namespace pelomir
