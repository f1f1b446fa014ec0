/*
 * Builds the words' editor, keeps its preview in step with the fields and hands back the finished
 * choice. The two colours live in m_colour and m_edge, as no widget here holds a free colour; the
 * widgets hold the rest. A changed field ends in refresh(), which reads the fields through
 * choice() and passes them to the preview; a changed colour goes through showColours() first.
 * ask() is the modal way in: it fills the dialog from the edited sticker, runs it and reads
 * choice() once it is accepted.
 */
#include "app/TextDialog.h"

#include "app/TextFonts.h"
#include "app/TextPreview.h"
#include "app/WordsEdit.h"
#include "features/AvatarDocument.h"
#include "features/Messages.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

namespace pelomir {

namespace {

// A ready-made colour: name is the tooltip of its button, and choosing it sets both fill and edge.
struct Colour {
    const char16_t* name;
    QColor fill;
    QColor edge; // the 描边 that sets it off best
};

// Swatch i stands for entry i, so the buttons and this table share one order. The first entry also
// gives a new dialog its colours: white with an edge of (30, 30, 30).
const Colour kColours[] = {
    {u"白色", Qt::white, QColor(30, 30, 30)},
    {u"金色", QColor(255, 200, 40), QColor(120, 20, 20)},
    {u"红色", QColor(220, 30, 40), Qt::white},
    {u"粉色", QColor(255, 120, 170), Qt::white},
    {u"蓝色", QColor(40, 110, 230), Qt::white},
    {u"黑色", QColor(20, 20, 20), Qt::white},
};

// In the order of the names in makeFlowRow(): a radio button's index is the index of its flow
// here, so the two lists must change together.
const TextFlow kFlows[] = {TextFlow::Lines, TextFlow::Vertical, TextFlow::Ring};

constexpr int kSmallest = 10;
constexpr int kLargest = 120;
constexpr int kSwatchSide = 16;

QIcon swatchIcon(QColor colour) {
    QPixmap swatch(kSwatchSide, kSwatchSide);
    swatch.fill(colour);
    QPainter p(&swatch);
    p.setPen(QColor(120, 120, 120));
    // A one-pixel outline reaches one pixel past a rectangle's width and height, so 16 by 16 is
    // cut to 15 by 15 and the line falls on pixels 0 to 15.
    p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    return QIcon(swatch);
}

// Cancelling gives an invalid QColor, which the callers take as no change.
QColor askColour(QWidget* parent, QColor from, const QString& title) {
    QColorDialog dialog(from, parent);
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedColor() : QColor();
}

} // namespace

TextDialog::TextDialog(const AvatarDocument& document, int editing, QWidget* parent)
    : QDialog(parent), m_colour(kColours[0].fill), m_edge(kColours[0].edge) {
    setObjectName(QStringLiteral("添加文字"));
    setWindowTitle(messages::TextDialogTitle);
    // The preview comes before makeForm(): checking the first flow button there already calls
    // refresh(), which needs it.
    m_preview = new TextPreview(document, editing, this);
    m_preview->setToolTip(messages::TextPreviewTip);
    auto* sides = new QHBoxLayout;
    sides->addLayout(makeForm(), 1);
    sides->addWidget(m_preview, 0, Qt::AlignTop);
    m_note = new QLabel(this);
    m_note->setStyleSheet(QStringLiteral("color: #c0392b"));
    m_note->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* all = new QVBoxLayout(this);
    all->addLayout(sides);
    all->addWidget(m_note);
    all->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_text, &WordsEdit::shownTextChanged, this, &TextDialog::refresh);
    connect(m_text, &WordsEdit::cutShort, this, [this] {
        m_note->setText(messages::textCutShort(WordsEdit::kMostCharacters));
        m_note->show();
    });
    connect(m_font, &QComboBox::currentTextChanged, this, &TextDialog::refresh);
    connect(m_size, &QSpinBox::valueChanged, this, &TextDialog::refresh);
    for (QCheckBox* box : {m_bold, m_outline, m_shadow}) {
        connect(box, &QAbstractButton::toggled, this, &TextDialog::refresh);
    }
    // Marks the starting swatch, gives the edge button its icon and brings the preview up to date
    // now that the whole form stands.
    showColours();
    setTabOrder(m_flows.back(), buttons);
}

// The choices in the order Tab goes through them.
QFormLayout* TextDialog::makeForm() {
    auto* form = new QFormLayout;
    m_text = new WordsEdit(this);
    m_text->setPlainText(messages::TextDefault);
    // Selected, so that the first key typed replaces the sample words.
    m_text->selectAll();
    m_text->setToolTip(messages::TextKeysHint);
    auto* hint = new QLabel(messages::TextKeysHint, this);
    hint->setEnabled(false);
    m_font = new QComboBox(this);
    const QStringList families = textFamilies();
    m_font->addItems(families);
    m_font->setCurrentText(defaultTextFamily(families));
    m_size = new QSpinBox(this);
    // The range goes first: a spin box starts with 0 to 99 and would cut a larger value set before
    // it.
    m_size->setRange(kSmallest, kLargest);
    m_size->setValue(StickerText::Choice{}.pixelSize);
    m_size->setSuffix(QStringLiteral(" px"));
    m_bold = new QCheckBox(messages::TextBoldLabel, this);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_size);
    sizeRow->addWidget(m_bold);
    sizeRow->addStretch();
    form->addRow(messages::TextLabel, m_text);
    form->addRow(QString(), hint);
    form->addRow(messages::TextFontLabel, m_font);
    form->addRow(messages::TextSizeLabel, sizeRow);
    form->addRow(messages::TextColourLabel, makeColourRow());
    form->addRow(QString(), makeOutlineRow());
    form->addRow(messages::TextFlowLabel, makeFlowRow());
    return form;
}

QWidget* TextDialog::makeColourRow() {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    for (int i = 0; i < int(std::size(kColours)); ++i) {
        auto* swatch = new QToolButton(row);
        swatch->setCheckable(true);
        swatch->setAutoRaise(true);
        swatch->setIcon(swatchIcon(kColours[i].fill));
        swatch->setToolTip(QString::fromUtf16(kColours[i].name));
        // Tab reaches the swatch, but a click leaves the focus where it was, so typing can go on
        // after a colour is picked.
        swatch->setFocusPolicy(Qt::TabFocus);
        // Bound to clicked, not toggled: showColours() sets the checks itself, which emits toggled
        // and would otherwise call back into chooseSwatch().
        connect(swatch, &QToolButton::clicked, this, [this, i] { chooseSwatch(i); });
        line->addWidget(swatch);
        m_swatches << swatch;
    }
    auto* other = new QPushButton(messages::TextOtherColour, row);
    // A push button in a dialog is auto-default unless told otherwise, and could then take Enter
    // in place of OK.
    other->setAutoDefault(false);
    m_other = other;
    connect(m_other, &QAbstractButton::clicked, this, &TextDialog::chooseOtherColour);
    line->addWidget(m_other);
    line->addStretch();
    return row;
}

QWidget* TextDialog::makeOutlineRow() {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    m_outline = new QCheckBox(messages::TextOutlineLabel, row);
    m_outline->setChecked(true);
    auto* edge = new QToolButton(row);
    m_edgeButton = edge;
    m_edgeButton->setToolTip(messages::TextEdgeColourTip);
    m_edgeButton->setFocusPolicy(Qt::TabFocus);
    connect(m_edgeButton, &QAbstractButton::clicked, this, &TextDialog::chooseEdgeColour);
    // Also runs when setChoice() sets the box, so the edge button is greyed for loaded words
    // without an outline.
    connect(m_outline, &QCheckBox::toggled, m_edgeButton, &QWidget::setEnabled);
    m_shadow = new QCheckBox(messages::TextShadowLabel, row);
    line->addWidget(m_outline);
    line->addWidget(m_edgeButton);
    line->addSpacing(12);
    line->addWidget(m_shadow);
    line->addStretch();
    return row;
}

QWidget* TextDialog::makeFlowRow() {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    const QString names[] = {messages::TextFlowLines, messages::TextFlowVertical,
                             messages::TextFlowRing};
    for (const QString& name : names) {
        auto* button = new QRadioButton(name, row);
        // A change of flow toggles two buttons, one off and one on; answering the one turned on
        // refreshes once.
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on) {
                refresh();
            }
        });
        line->addWidget(button);
        m_flows << button;
    }
    m_flows.back()->setToolTip(messages::TextFlowRingTip);
    // Calls refresh() through the connection above, so the fields choice() reads must exist by
    // now. That is why makeForm() makes this row last.
    m_flows.front()->setChecked(true);
    line->addStretch();
    return row;
}

// An index outside the list gives nullptr, as QList::value() checks the range.
QAbstractButton* TextDialog::swatch(int index) const {
    return m_swatches.value(index);
}

// Vertical is at index 1 of kFlows and gives the second button. A flow not in kFlows gives index
// 3, past the end, and so nullptr.
QRadioButton* TextDialog::flowButton(TextFlow flow) const {
    return m_flows.value(int(std::find(std::begin(kFlows), std::end(kFlows), flow) - kFlows));
}

// Sets the edge along with the fill, so an edge colour picked by hand before is replaced: 金色
// brings the edge (120, 20, 20).
void TextDialog::chooseSwatch(int index) {
    m_colour = kColours[index].fill;
    m_edge = kColours[index].edge;
    showColours();
}

void TextDialog::chooseOtherColour() {
    if (const QColor chosen = askColour(this, m_colour, messages::TextOtherColourTitle);
        chosen.isValid()) {
        // Unlike a swatch, a free colour leaves the edge as it was.
        m_colour = chosen;
        showColours();
    }
}

void TextDialog::chooseEdgeColour() {
    if (const QColor chosen = askColour(this, m_edge, messages::TextEdgeColourTitle);
        chosen.isValid()) {
        m_edge = chosen;
        showColours();
    }
}

// The swatch of the colour chosen pressed (none for another colour), the edge's colour on
// its button.
void TextDialog::showColours() {
    for (int i = 0; i < int(m_swatches.size()); ++i) {
        // Set on each swatch, as a click has already flipped the clicked one: clicking the pressed
        // swatch again would otherwise leave it unpressed. A free colour equal to a swatch's fill
        // presses that swatch.
        m_swatches[i]->setChecked(kColours[i].fill == m_colour);
    }
    m_edgeButton->setIcon(swatchIcon(m_edge));
    refresh();
}

// The preview gets the text as the box shows it, while choice() keeps toPlainText() for the
// result. Calling this with nothing changed costs little, as the preview drops a choice equal to
// its last.
void TextDialog::refresh() {
    StickerText::Choice shown = choice();
    shown.text = m_text->shownText();
    m_preview->setChoice(shown);
}

// With no flow button checked, the flow stays as a new Choice has it.
StickerText::Choice TextDialog::choice() const {
    StickerText::Choice choice;
    choice.text = m_text->toPlainText();
    choice.family = m_font->currentText();
    choice.pixelSize = m_size->value();
    choice.colour = m_colour;
    choice.outline = m_outline->isChecked();
    choice.outlineColour = m_edge;
    choice.shadow = m_shadow->isChecked();
    choice.bold = m_bold->isChecked();
    for (int i = 0; i < int(m_flows.size()); ++i) {
        if (m_flows[i]->isChecked()) {
            choice.flow = kFlows[i];
        }
    }
    return choice;
}

// The setters can call refresh() midway, with old and new values mixed; the showColours() at the
// end gives the preview the complete choice, so it must stay last.
void TextDialog::setChoice(const StickerText::Choice& choice) {
    m_text->setPlainText(choice.text);
    m_text->selectAll();
    if (m_font->findText(choice.family) < 0) { // a family this system lacks stays chosen
        // A combo box that is not editable selects only entries it holds, so without this the
        // setCurrentText() below would leave another family chosen.
        m_font->insertItem(0, choice.family);
    }
    m_font->setCurrentText(choice.family);
    // The spin box keeps to 10 to 120: a pixelSize of 200 would show, and come back from choice(),
    // as 120.
    m_size->setValue(choice.pixelSize);
    m_bold->setChecked(choice.bold);
    m_outline->setChecked(choice.outline);
    m_shadow->setChecked(choice.shadow);
    flowButton(choice.flow)->setChecked(true);
    m_colour = choice.colour;
    m_edge = choice.outlineColour;
    showColours();
}

std::optional<StickerText::Choice> TextDialog::ask(QWidget* parent, const AvatarDocument& document,
                                                   int editing) {
    TextDialog dialog(document, editing, parent);
    const StickerStack& all = document.stickers();
    // With -1, an index past the end or a sticker without words, the dialog keeps its starting
    // values.
    if (editing >= 0 && editing < int(all.size()) && all[size_t(editing)].text) {
        dialog.setChoice(all[size_t(editing)].text->choice());
    }
    // Words of nothing but spaces and line breaks count as empty. The trimming is for this test
    // alone; the returned text keeps its blanks.
    if (dialog.exec() != QDialog::Accepted || dialog.m_text->toPlainText().trimmed().isEmpty()) {
        return std::nullopt;
    }
    return dialog.choice();
}

} // namespace pelomir
