/*
 * Offers a list of icons as a grid of buttons in a popup and reports the index of the one picked.
 * The constructor builds the buttons and the loader; popUp() starts the decoding for the target
 * screen, and each result comes back through showPicture(). Buttons, resources, decoded pictures
 * and the emitted signals share one index, the icon's position in the list passed in. The event
 * filter sees a button's events before the button does, so Shift is noted by the time the click is
 * handled.
 */
#include "app/GalleryPopup.h"

#include "app/GalleryIcons.h"
#include "app/GalleryThumbnails.h"
#include "features/Messages.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>
#include <utility>

namespace pelomir {

GalleryPopup::GalleryPopup(const std::vector<GalleryIcon>& icons, QWidget* parent)
    : QFrame(parent, Qt::Popup) {
    setObjectName(QStringLiteral("内置图标"));
    setAccessibleName(messages::GalleryTitle);
    setFrameShape(QFrame::StyledPanel);
    // The keys' place must show: the style's own focus mark is faint on flat buttons.
    setStyleSheet(QStringLiteral(
        "QToolButton { border: 2px solid transparent; border-radius: 6px; padding: 2px; }"
        "QToolButton:hover { background: rgba(88, 48, 224, 36); }"
        "QToolButton:focus { border-color: rgb(88, 48, 224); }"
        "QToolButton:pressed { background: rgba(88, 48, 224, 80); }"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    auto* title = new QLabel(messages::GalleryHint, this);
    title->setWordWrap(true);
    column->addWidget(title);
    auto* ways = new QLabel(messages::GalleryStickerHint, this);
    ways->setObjectName(QStringLiteral("贴纸提示"));
    ways->setWordWrap(true);
    QFont small = ways->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    ways->setFont(small);
    column->addWidget(ways);
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    column->addLayout(grid);
    for (const GalleryIcon& each : icons) {
        auto* b = new QToolButton(this);
        // Taken before the button is appended, so it is the button's own position.
        const int index = int(m_buttons.size());
        b->setIconSize(QSize(kIconPixels, kIconPixels));
        b->setToolTip(each.label);
        b->setAccessibleName(each.label);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::StrongFocus);
        b->installEventFilter(this); // its own arrow keys would step by one
        connect(b, &QToolButton::clicked, this, [this, index] {
            // Read and cleared in one step, so a later click that no press or key precedes counts
            // as a plain one.
            const bool sticker = std::exchange(m_shiftHeld, false);
            close();
            sticker ? Q_EMIT chosenAsSticker(index) : Q_EMIT chosen(index);
        });
        // Filled row by row: with four columns, index 5 goes to row 1, column 1.
        grid->addWidget(b, index / kColumns, index % kColumns);
        m_buttons.push_back(b);
        m_resources.append(each.resource);
    }
    // Keeps the hints from making the popup wider than the buttons need; longer text wraps.
    title->setMaximumWidth(grid->sizeHint().width());
    ways->setMaximumWidth(grid->sizeHint().width());
    m_thumbnails = new GalleryThumbnails(this);
    connect(m_thumbnails, &GalleryThumbnails::ready, this, &GalleryPopup::showPicture);
}

GalleryPopup::~GalleryPopup() = default;

// Decoded for the screen's pixels the first time, and again on a screen of other pixels.
void GalleryPopup::loadPictures(qreal ratio) {
    // Rounded up, so a fractional ratio never gives too few pixels: 1.25 gives 60, 1.3 gives 63
    // from 62.4.
    const int pixels = qCeil(kIconPixels * ratio);
    if (pixels == m_pixels) {
        return;
    }
    m_pixels = pixels;
    m_shown = 0;
    m_thumbnails->load(m_resources, pixels);
}

void GalleryPopup::showPicture(int index, QImage image) {
    QToolButton* b = m_buttons.at(size_t(index));
    ++m_shown;
    if (image.isNull()) { // the name instead
        b->setText(b->accessibleName());
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return;
    }
    // The ratio really decoded at, not the screen's: at 1.3 a picture 63 pixels wide gets 63 / 48
    // and so covers exactly 48 logical pixels.
    image.setDevicePixelRatio(qreal(m_pixels) / kIconPixels);
    b->setIcon(QIcon(QPixmap::fromImage(std::move(image))));
}

void GalleryPopup::popUp(QPoint globalPos) {
    // The size must be settled first, as the clamping below relies on width() and height().
    adjustSize();
    QPoint at = globalPos;
    // Null when the point lies on no screen; the popup then opens there unclamped, at its own
    // pixel ratio.
    const QScreen* screen = QGuiApplication::screenAt(globalPos);
    loadPictures(screen ? screen->devicePixelRatio() : devicePixelRatioF());
    if (screen) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // forbids; a popup wider than the screen starts at its left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    show();
    if (!m_buttons.empty()) {
        m_buttons.front()->setFocus(Qt::PopupFocusReason);
    }
}

int GalleryPopup::focusedIndex() const {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->hasFocus()) {
            return int(i);
        }
    }
    return -1;
}

void GalleryPopup::moveFocus(int by) {
    const int n = count();
    if (n == 0) {
        return;
    }
    // With no button focused, the step counts from the first. The target is clamped, not wrapped:
    // with 16 icons, Down from index 14 asks for 18 and lands on 15.
    const int from = std::max(0, focusedIndex());
    m_buttons.at(size_t(std::clamp(from + by, 0, n - 1)))->setFocus(Qt::TabFocusReason);
}

bool GalleryPopup::eventFilter(QObject* watched, QEvent* event) {
    // A mouse click happens on release, so Shift's state at the release is the one that counts.
    // Space also clicks on release, but there the key press decides, as key releases are not
    // looked at.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        m_shiftHeld = static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier;
    }
    if (event->type() == QEvent::KeyPress) {
        m_shiftHeld = static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void GalleryPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Left:
        moveFocus(-1);
        break;
    case Qt::Key_Right:
        moveFocus(1);
        break;
    case Qt::Key_Up:
        moveFocus(-kColumns);
        break;
    case Qt::Key_Down:
        moveFocus(kColumns);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const int i = focusedIndex(); i >= 0) {
            // click() runs the handler before it returns, so the flag set here is the one that
            // handler takes.
            m_shiftHeld = event->modifiers() & Qt::ShiftModifier;
            m_buttons.at(size_t(i))->click();
        }
        break;
    default:
        QFrame::keyPressEvent(event);
        // Skips the accept() below, so an unhandled key keeps whatever the base class decided.
        return;
    }
    event->accept();
}

} // namespace pelomir
