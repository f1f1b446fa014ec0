#include "app/TextDialog.h"

#include "features/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace pelomir {

namespace {

struct Colour {
    const char16_t* name;
    QColor fill;
    QColor edge; // the 描边 that sets it off best
};

const Colour kColours[] = {
    {u"白色", Qt::white, QColor(30, 30, 30)},
    {u"金色", QColor(255, 200, 40), QColor(120, 20, 20)},
    {u"红色", QColor(220, 30, 40), Qt::white},
    {u"粉色", QColor(255, 120, 170), Qt::white},
    {u"蓝色", QColor(40, 110, 230), Qt::white},
    {u"黑色", QColor(20, 20, 20), Qt::white},
};

constexpr int kSmallest = 10;
constexpr int kLargest = 120;

} // namespace

TextDialog::TextDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("添加文字"));
    setWindowTitle(messages::TextDialogTitle);
    auto* form = new QFormLayout(this);
    m_text = new QLineEdit(messages::TextDefault, this);
    m_text->selectAll();
    m_size = new QSpinBox(this);
    m_size->setRange(kSmallest, kLargest);
    m_size->setValue(StickerText::Choice{}.pixelSize);
    m_size->setSuffix(QStringLiteral(" px"));
    m_colour = new QComboBox(this);
    for (const Colour& c : kColours) {
        QPixmap swatch(12, 12);
        swatch.fill(c.fill);
        m_colour->addItem(QIcon(swatch), QString::fromUtf16(c.name));
    }
    m_outline = new QCheckBox(messages::TextOutlineLabel, this);
    m_outline->setChecked(true);
    form->addRow(messages::TextLabel, m_text);
    form->addRow(messages::TextSizeLabel, m_size);
    form->addRow(messages::TextColourLabel, m_colour);
    form->addRow(QString(), m_outline);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

StickerText::Choice TextDialog::choice() const {
    const Colour& c =
        kColours[std::clamp(m_colour->currentIndex(), 0, int(std::size(kColours)) - 1)];
    StickerText::Choice choice;
    choice.text = m_text->text();
    choice.family = font().family();
    choice.pixelSize = m_size->value();
    choice.colour = c.fill;
    choice.outline = m_outline->isChecked();
    choice.outlineColour = c.edge;
    return choice;
}

void TextDialog::setChoice(const StickerText::Choice& choice) {
    m_text->setText(choice.text);
    m_text->selectAll();
    m_size->setValue(choice.pixelSize);
    for (int i = 0; i < int(std::size(kColours)); ++i) {
        if (kColours[i].fill == choice.colour) {
            m_colour->setCurrentIndex(i);
        }
    }
    m_outline->setChecked(choice.outline);
}

std::optional<StickerText::Choice> TextDialog::ask(QWidget* parent,
                                                   const std::optional<StickerText::Choice>& from) {
    TextDialog dialog(parent);
    if (from) {
        dialog.setChoice(*from);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.m_text->text().trimmed().isEmpty()) {
        return std::nullopt;
    }
    return dialog.choice();
}

} // namespace pelomir
