/*
 * Builds the export form from an ExportRequest and reads the answer back from its widgets. The
 * constructor gives the radio buttons their side in pixels as group id, so choice() takes the side
 * straight from checkedId(). choice() reads the widgets whether the dialog was accepted or
 * rejected, so a caller has to look at the result of exec() first.
 */
#include "platform/ui/ExportOptionsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pelomir {

ExportOptionsDialog::ExportOptionsDialog(const ExportRequest& request, QWidget* parent)
    : QDialog(parent), m_sides(new QButtonGroup(this)),
      m_round(new QCheckBox(request.roundText, this)) {
    setObjectName(QString::fromLatin1(kObjectName));
    setWindowTitle(request.title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(request.sizeLabel, this));
    int index = 0;
    for (const int side : ExportChoice::kSides) {
        auto* button = new QRadioButton(request.sideTexts.value(index), this);
        // The first side starts checked, and a later match takes over when it joins the exclusive
        // group: a proposed 1024 checks 640, then moves to 1024. An unlisted side such as 500
        // leaves 640 checked.
        button->setChecked(side == request.proposed.side || index == 0);
        m_sides->addButton(button, side);
        layout->addWidget(button);
        ++index;
    }
    layout->addSpacing(8);
    m_round->setChecked(request.proposed.round);
    layout->addWidget(m_round);
    if (!request.roundNote.isEmpty()) {
        auto* note = new QLabel(request.roundNote, this);
        note->setContentsMargins(22, 0, 0, 0);
        note->setEnabled(false); // shown greyed, as a note
        layout->addWidget(note);
    }
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* next = buttons->addButton(request.nextButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(request.cancelButton, QDialogButtonBox::RejectRole);
    next->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // Ties the window to its size hint, so it follows the texts' length and the user cannot resize
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

ExportChoice ExportOptionsDialog::choice() const {
    ExportChoice choice;
    // checkedId() is -1 when nothing is checked; the default side then stands.
    if (m_sides->checkedId() > 0) {
        choice.side = m_sides->checkedId();
    }
    choice.round = m_round->isChecked();
    return choice;
}

} // namespace pelomir
