/*
 * Lists the document's layers in a popup beside the window, topmost first, and turns clicks, drags
 * and keys into calls on the sticker control. The document's change signals make rebuild() replace
 * the rows while the popup is visible. m_rows holds sticker rows only, in stack order with the
 * lowest first, so its indices match the document's but run against the order on screen. The
 * current row is remembered by sticker id, which stays right when the stack is reordered. A drag
 * passes through pressed(), moved() and released(), fed by the event filter on the rows.
 */
#include "app/LayersPopup.h"

#include "app/LayerGlyphs.h"
#include "features/AvatarDocument.h"
#include "features/AvatarRenderer.h"
#include "features/Messages.h"
#include "features/StickerControl.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace pelomir {

namespace {

constexpr int kWidth = 236;
constexpr int kGap = 4; // between the window and the list

QLabel* passive(QLabel* label) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents); // presses reach the row
    return label;
}

QLabel* pictureLabel(const QImage& image, QWidget* parent) {
    auto* label = passive(new QLabel(parent));
    label->setFixedSize(LayersPopup::kThumbnail, LayersPopup::kThumbnail);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(QPixmap::fromImage(image));
    return label;
}

QToolButton* rowButton(QWidget* parent, const QIcon& icon, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus); // the list has the keys
    b->setIcon(icon);
    b->setIconSize(QSize(glyphs::kSide, glyphs::kSide));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

// A picture fitted into the thumbnail's square, at the screen's pixels.
QImage fitted(const QImage& image, qreal ratio) {
    // A null picture stays null, which leaves its label blank but still at full size, so the names
    // stay aligned.
    if (image.isNull()) {
        return {};
    }
    const int side = qRound(LayersPopup::kThumbnail * ratio);
    QImage out = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Marks the extra pixels as density rather than size; without it a picture made for ratio 2
    // would show twice as large.
    out.setDevicePixelRatio(ratio);
    return out;
}

// size is a factor on the default font's point size, not a size in points: 0.85 gives slightly
// smaller text.
QLabel* textLabel(const QString& text, qreal size, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * size);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

LayersPopup::LayersPopup(AvatarDocument& document, StickerControl& stickers, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_document(document), m_stickers(stickers) {
    setObjectName(QStringLiteral("图层"));
    setAccessibleName(messages::LayersTitle);
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(kWidth);
    // Rows are matched by object name and by the dynamic property that showCurrent() sets, so both
    // strings must agree with the code below.
    setStyleSheet(QStringLiteral("QFrame#layerRow { border: 1px solid transparent; border-radius: "
                                 "4px; }"
                                 "QFrame#layerRow[current=\"true\"] { border-color: rgb(88, 48, "
                                 "224); background: rgba(88, 48, 224, 36); }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->addWidget(textLabel(messages::LayersTitle, 1, true, this));
    column->addWidget(textLabel(messages::LayersHint, 0.85, false, this));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowsBox = new QWidget(m_scroll);
    m_list = new QVBoxLayout(m_rowsBox);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(2);
    m_scroll->setWidget(m_rowsBox);
    column->addWidget(m_scroll);
    // A child of the rows' box but not in its layout, so rebuild() does not remove it and
    // dropPlace() can put it anywhere.
    m_dropMark = new QFrame(m_rowsBox);
    m_dropMark->setStyleSheet(QStringLiteral("background: rgb(88, 48, 224);"));
    m_dropMark->hide();
    // Changes made while the popup is hidden are ignored here, as popUp() rebuilds the list before
    // showing it.
    const auto follow = [this] {
        if (isVisible()) {
            rebuild();
        }
    };
    connect(&m_document, &AvatarDocument::stickersChanged, this, follow);
    connect(&m_document, &AvatarDocument::pictureChanged, this, follow);
}

LayersPopup::~LayersPopup() = default;

QWidget* LayersPopup::row(int index) const {
    return index >= 0 && index < rowCount() ? m_rows[size_t(index)].frame : nullptr;
}

QToolButton* LayersPopup::eyeButton(int index) const {
    return index >= 0 && index < rowCount() ? m_rows[size_t(index)].eye : nullptr;
}

QToolButton* LayersPopup::lockButton(int index) const {
    return index >= 0 && index < rowCount() ? m_rows[size_t(index)].lock : nullptr;
}

QToolButton* LayersPopup::deleteButton(int index) const {
    return index >= 0 && index < rowCount() ? m_rows[size_t(index)].remove : nullptr;
}

// Looked up anew each time, since a reorder changes the index but not the id. Gives -1 when the
// current sticker is gone or there is none.
int LayersPopup::current() const {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == m_currentId) {
            return int(i);
        }
    }
    return -1;
}

// A row for the icon or the avatar, which are not part of the sticker stack. It gets no buttons
// and no event filter and does not enter m_rows, so drags and keys pass it by.
QFrame* LayersPopup::fixedRow(const QImage& picture, const QString& name) {
    auto* frame = new QFrame(m_rowsBox);
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(4, 2, 4, 2);
    line->addWidget(pictureLabel(fitted(picture, devicePixelRatioF()), frame));
    auto* label = passive(new QLabel(name, frame));
    label->setEnabled(false); // not to be moved
    line->addWidget(label, 1);
    return frame;
}

// Renders only when something the picture depends on has changed: the text or picture object,
// compared by address, the angle, the mirroring or the opacity. Other changes reuse the kept
// image, so a rebuild after a reorder renders no sticker again.
QImage LayersPopup::thumbnailOf(const Sticker& sticker) {
    const void* source =
        sticker.text ? static_cast<const void*>(sticker.text.get()) : sticker.picture.get();
    const IconLook& look = sticker.place.look;
    // A new id gets an empty entry here, whose null image forces the first rendering.
    Thumb& kept = m_thumbs[sticker.id];
    if (kept.image.isNull() || kept.source != source || kept.angle != look.angle ||
        kept.mirrored != look.mirrored || kept.opacity != sticker.opacity) {
        kept = {AvatarRenderer::thumbnail(m_document, sticker, kThumbnail, devicePixelRatioF()),
                source, look.angle, look.mirrored, sticker.opacity};
    }
    return kept.image;
}

// Builds the widgets for one sticker; the caller puts the frame in the list and the result in
// m_rows. The index must lie within the stack, as it is not checked here.
LayersPopup::Row LayersPopup::stickerRow(int index) {
    const Sticker& s = m_document.stickers()[size_t(index)];
    Row row;
    row.id = s.id;
    row.frame = new QFrame(m_rowsBox);
    row.frame->setObjectName(QStringLiteral("layerRow"));
    // Watching the frame alone is enough: the picture and the name let the mouse through to it,
    // while the buttons handle their own clicks.
    row.frame->installEventFilter(this);
    auto* line = new QHBoxLayout(row.frame);
    line->setContentsMargins(4, 2, 2, 2);
    line->setSpacing(2);
    line->addWidget(pictureLabel(thumbnailOf(s), row.frame));
    const QString name =
        s.text ? messages::layerTextName(s.text->choice().text) : messages::LayerPictureName;
    row.frame->setAccessibleName(name);
    auto* label = passive(new QLabel(name, row.frame));
    label->setEnabled(!s.hidden);
    line->addWidget(label, 1);
    row.eye = rowButton(row.frame, glyphs::eye(!s.hidden),
                        s.hidden ? messages::LayerShowTip : messages::LayerHideTip);
    row.lock = rowButton(row.frame, glyphs::padlock(s.locked),
                         s.locked ? messages::LayerUnlockTip : messages::LayerLockTip);
    row.remove = rowButton(row.frame, glyphs::cross(), messages::LayerDeleteTip);
    // The connections copy the id out of the row, so it does not matter that this one is a local.
    connectButtons(row);
    for (QToolButton* b : {row.eye, row.lock, row.remove}) {
        line->addWidget(b);
    }
    return row;
}

// The buttons act on their sticker wherever it lies in the stack by then.
void LayersPopup::connectButtons(const Row& row) {
    const quint64 id = row.id;
    const auto at = [this, id] {
        const auto it =
            std::find_if(m_rows.begin(), m_rows.end(), [id](const Row& r) { return r.id == id; });
        return it == m_rows.end() ? -1 : int(it - m_rows.begin());
    };
    connect(row.eye, &QToolButton::clicked, this, [this, at] {
        const int i = at();
        // Inverts the document's present state rather than one remembered from when the row was
        // built.
        m_stickers.setHidden(i, !m_document.stickers()[size_t(i)].hidden);
    });
    connect(row.lock, &QToolButton::clicked, this, [this, at] {
        const int i = at();
        m_stickers.setLocked(i, !m_document.stickers()[size_t(i)].locked);
    });
    connect(row.remove, &QToolButton::clicked, this, [this, at] { m_stickers.removeAt(at()); });
}

// Shown at once: a widget added to a shown one would only show on the next turn of the loop,
// too late for the list's size.
void LayersPopup::addRow(QWidget* row) {
    m_list->addWidget(row);
    row->show();
}

// The rows made again from the document: the old ones go once their events are done, as a
// button's click may be what changed it.
void LayersPopup::rebuild() {
    // takeAt() hands over the layout item but not its widget, so the two are freed separately.
    // Hiding the widget at once keeps the old row from showing among the new ones until it is
    // deleted.
    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_rows.clear();
    const StickerStack& all = m_document.stickers();
    const qreal ratio = devicePixelRatioF();
    if (m_document.picture(Layer::Icon)) {
        addRow(fixedRow(
            AvatarRenderer::layer(m_document, Layer::Icon, ratio, AvatarRenderer::Use::Once),
            messages::LayerIconRow));
    }
    // Sized first, then filled from the end, because the list shows the top first while m_rows
    // keeps the stack's order: of three stickers, index 2 is added first and index 0 last.
    m_rows.resize(all.size());
    for (int i = int(all.size()) - 1; i >= 0; --i) {
        m_rows[size_t(i)] = stickerRow(i);
        addRow(m_rows[size_t(i)].frame);
    }
    if (all.empty()) {
        auto* none = new QLabel(messages::LayersEmpty, m_rowsBox);
        none->setWordWrap(true);
        addRow(none);
    }
    addRow(
        fixedRow(AvatarRenderer::layer(m_document, Layer::Avatar, ratio, AvatarRenderer::Use::Once),
                 messages::LayerAvatarRow));
    // Forgets the thumbnails of stickers that have left the document; otherwise the map would grow
    // with each one deleted.
    std::erase_if(m_thumbs, [&all](const auto& kept) {
        return std::none_of(all.begin(), all.end(),
                            [&kept](const Sticker& s) { return s.id == kept.first; });
    });
    m_list->activate();
    // Laid out now, not on the next turn of the loop, so that the current row can be shown.
    m_rowsBox->resize(m_scroll->viewport()->width(), m_rowsBox->sizeHint().height());
    const int rowHeight = kThumbnail + 6 + m_list->spacing();
    // Two rows more than the stickers, for the icon and the avatar: three stickers ask for five
    // rows. Beyond kShownRows stickers the height stops growing and the list scrolls. The smaller
    // of this and the rows' own height is used, so no blank strip is left when there is no icon
    // row.
    const int shown = std::min(int(all.size()) + 2, kShownRows + 2);
    m_scroll->setFixedHeight(std::min(m_rowsBox->sizeHint().height(), shown * rowHeight));
    showCurrent();
}

void LayersPopup::showCurrent() {
    const int at = current();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        QFrame* frame = m_rows[i].frame;
        frame->setProperty("current", int(i) == at);
        // Style sheet rules on a property are not matched again when it changes; polishing anew is
        // what moves the highlight.
        frame->style()->unpolish(frame);
        frame->style()->polish(frame);
    }
    if (at >= 0) {
        m_scroll->ensureWidgetVisible(m_rows[size_t(at)].frame, 0, 0);
    }
}

void LayersPopup::choose(int index) {
    if (index < 0 || index >= rowCount()) {
        return;
    }
    // Set before select(), so that a rebuild during that call already finds the new current row.
    // It also stays set when nothing gets selected, which lets the keys reach hidden and locked
    // stickers.
    m_currentId = m_rows[size_t(index)].id;
    showCurrent();
    m_stickers.select(index); // none for a hidden or locked one
}

void LayersPopup::popUp() {
    const int selected = m_stickers.selected();
    const int n = int(m_document.stickers().size());
    // Without a selection the topmost sticker becomes current. An empty stack gives -1 here and
    // the id 0.
    const int start = selected >= 0 ? selected : n - 1;
    m_currentId = start >= 0 ? m_document.stickers()[size_t(start)].id : 0;
    rebuild();
    // Has to follow rebuild(), which fixes the list's height; the placing below needs the final
    // size.
    adjustSize();
    const QRect window = parentWidget()->window()->frameGeometry();
    // right() is the last pixel inside the window, hence the 1: a window from 100 with width 400
    // has its right at 499, and the list starts at 504.
    QPoint at(window.right() + 1 + kGap, window.top());
    if (const QScreen* screen = parentWidget()->screen()) {
        const QRect area = screen->availableGeometry();
        // No room on the right sends the list to the window's left. On a screen from 0 to 1919, a
        // start at 1700 would end at 1936, past 1920.
        if (at.x() + width() > area.right() + 1) {
            at.setX(window.left() - kGap - width());
        }
        // When neither side has room, the list is pushed back onto the screen and overlaps the
        // window. The inner max keeps the bounds in order for std::clamp if the list is wider than
        // the screen.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height())));
    }
    move(at);
    show();
    // The rows and buttons take no focus, so the popup itself must have it for keyPressEvent() to
    // get the keys.
    setFocus(Qt::PopupFocusReason);
}

void LayersPopup::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    // rebuild() did this before adjustSize() settled the popup's geometry, so the current row is
    // brought into view once more.
    showCurrent();
}

// Moves the drop mark and returns where the dragged row would land, counted from the top among the
// other sticker rows. y is in the coordinates of the rows' box. It reads m_dragFrom, so it must
// run before that is reset.
int LayersPopup::dropPlace(int y) {
    std::vector<QFrame*> others; // the other rows, from the top
    for (int i = rowCount() - 1; i >= 0; --i) {
        if (i != m_dragFrom) {
            others.push_back(m_rows[size_t(i)].frame);
        }
    }
    // Counts the rows whose middle lies above the pointer, so the place changes when the pointer
    // crosses a row's middle, not its edge.
    const int place = int(std::count_if(others.begin(), others.end(),
                                        [y](QFrame* f) { return f->geometry().center().y() < y; }));
    if (others.empty()) {
        m_dropMark->hide();
        return 0;
    }
    // The mark is as tall as the list's spacing and fills the gap above the row it would precede;
    // past the last one it sits just below.
    const int markY = place < int(others.size()) ? others[size_t(place)]->geometry().top() - 2
                                                 : others.back()->geometry().bottom() + 1;
    m_dropMark->setGeometry(0, markY, m_rowsBox->width(), 2);
    m_dropMark->raise();
    m_dropMark->show();
    return place;
}

// Only prepares a drag. A press that never moves far enough ends as a plain choice of the row.
void LayersPopup::pressed(int index, QPoint at) {
    m_dragFrom = index;
    m_pressAt = at;
    m_dragging = false;
    choose(index);
}

void LayersPopup::moved(QPoint at) {
    // No left press on a row came before this, so there is nothing to drag.
    if (m_dragFrom < 0) {
        return;
    }
    // The distance matters only at the start: once under way, a drag goes on even if the pointer
    // returns to where it began.
    if (!m_dragging && (at - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
        return;
    }
    m_dragging = true;
    // Near the list's top or bottom edge, the rows scroll on.
    const int inView = m_scroll->viewport()->mapFromGlobal(at).y();
    // Each move event scrolls by one step, so holding the pointer still does not scroll further.
    // The bar keeps the value within its range.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    if (inView < kThumbnail / 2) {
        bar->setValue(bar->value() - kThumbnail / 4);
    } else if (inView > m_scroll->viewport()->height() - kThumbnail / 2) {
        bar->setValue(bar->value() + kThumbnail / 4);
    }
    // Computed after the scrolling, which shifts the box under the pointer; taken earlier, it
    // would be off by the distance scrolled.
    m_dropAt = m_rowsBox->mapFromGlobal(at).y();
    dropPlace(m_dropAt);
}

void LayersPopup::released() {
    const int from = m_dragFrom;
    const bool dropped = std::exchange(m_dragging, false) && from >= 0;
    const int place = dropped ? dropPlace(m_dropAt) : 0; // the dragged row still left out
    // The drag's state is cleared before moveTo(), as a change to the document can replace the
    // rows during that call.
    m_dragFrom = -1;
    m_dropMark->hide();
    if (dropped) {
        // place counts from the top but moveTo() gets a stack index: with four rows, place 0
        // becomes index 3 and place 3 becomes index 0.
        m_stickers.moveTo(from, rowCount() - 1 - place);
    }
}

bool LayersPopup::eventFilter(QObject* watched, QEvent* event) {
    // A frame that rebuild() has already dropped is no longer found here, so its late events go to
    // the base class.
    const auto it = std::find_if(m_rows.begin(), m_rows.end(),
                                 [watched](const Row& r) { return r.frame == watched; });
    const QEvent::Type type = event->type();
    const bool pointer = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                         type == QEvent::MouseButtonRelease;
    if (it == m_rows.end() || !pointer) {
        return QFrame::eventFilter(watched, event);
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Global, because Qt sends a drag's moves to the row where the press began, and that row
    // itself shifts as the list scrolls.
    const QPoint global = mouse->globalPosition().toPoint();
    if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        pressed(int(it - m_rows.begin()), global);
    } else if (type == QEvent::MouseMove) {
        moved(global);
    } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
        released();
    }
    return true;
}

// The order of the branches matters. Ctrl+L is tested before plain L. The plain arrows come before
// the test for a missing current row, so they can choose a first one; the branches after that test
// use the index without checking it again.
void LayersPopup::keyPressEvent(QKeyEvent* event) {
    const int at = current();
    const int top = rowCount() - 1;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (key == Qt::Key_Escape || (ctrl && key == Qt::Key_L)) {
        close();
    } else if (ctrl && key == Qt::Key_Z) {
        // Undo and redo are only asked for by signal; the popup keeps no history of its own.
        shift ? Q_EMIT redoAsked() : Q_EMIT undoAsked();
    } else if (ctrl && key == Qt::Key_Y) {
        Q_EMIT redoAsked();
    } else if ((key == Qt::Key_Up || key == Qt::Key_Down) && !ctrl) {
        const int by = key == Qt::Key_Up ? 1 : -1; // up the list is up the stack
        // With no rows top is -1, which choose() ignores. Otherwise the clamp stops at either end
        // of the list instead of wrapping.
        choose(at < 0 ? top : std::clamp(at + by, 0, top));
    } else if (at < 0) {
        QFrame::keyPressEvent(event);
        return;
    } else if (key == Qt::Key_PageUp || (ctrl && key == Qt::Key_Up)) {
        // One step up the stack, which is one row up on screen; the topmost sticker gets its own
        // index as the target.
        m_stickers.moveTo(at, std::min(at + 1, top));
    } else if (key == Qt::Key_PageDown || (ctrl && key == Qt::Key_Down)) {
        m_stickers.moveTo(at, std::max(at - 1, 0));
    } else if (key == Qt::Key_H) {
        m_stickers.setHidden(at, !m_document.stickers()[size_t(at)].hidden);
    } else if (key == Qt::Key_L) {
        m_stickers.setLocked(at, !m_document.stickers()[size_t(at)].locked);
    } else if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        m_stickers.removeAt(at);
        choose(std::clamp(at - 1, 0, rowCount() - 1)); // the one below, or the new lowest
    } else {
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace pelomir
