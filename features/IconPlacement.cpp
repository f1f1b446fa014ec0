#include "features/IconPlacement.h"

#include "features/ControlNames.h"
#include "features/EditHistory.h"
#include "features/HintNote.h"
#include "features/Messages.h"
#include "platform/os/RunTime.h"
#include "platform/skin/CircleGuide.h"
#include "platform/skin/SkinControl.h"
#include "platform/skin/SkinWindow.h"

#include <QImage>
#include <QWidget>

namespace pelomir {

IconPlacement::IconPlacement(RunTime& runTime, CircleGuide& guide, HintNote& hint,
                             EditHistory& history)
    : m_icon(*runTime.control(names::IconBox)->widget()),
      m_avatar(*runTime.control(names::AvatarBox)->widget()), m_guide(guide), m_hint(hint),
      m_history(history) {
    m_linger.setSingleShot(true);
    connect(&m_linger, &QTimer::timeout, this, &IconPlacement::lingerEnded);
    SkinWindow* window = runTime.window();
    connect(window, &SkinWindow::moveStarted, this, &IconPlacement::dragStarted);
    connect(window, &SkinWindow::moved, this, &IconPlacement::dragged);
    connect(window, &SkinWindow::moveFinished, this, &IconPlacement::dragFinished);
}

void IconPlacement::nudge(QPoint step) {
    if (!m_runFrom) {
        beginMoving();
        m_runFrom = m_icon.pos();
    }
    m_icon.move(m_icon.pos() + step);
    checkCoverage();
    m_linger.start(kLingerMs);
}

void IconPlacement::settle() {
    if (m_runFrom) {
        m_history.record(EditStep::move(names::IconBox, *m_runFrom, m_icon.pos()));
        m_runFrom.reset();
    }
}

bool IconPlacement::guideShown() const {
    return m_guide.isVisible();
}

void IconPlacement::dragStarted(QWidget* control) {
    if (control == &m_icon) {
        settle();
        m_linger.stop();
        beginMoving();
    }
}

void IconPlacement::dragged(QWidget* control) {
    if (control == &m_icon) {
        checkCoverage();
    }
}

void IconPlacement::dragFinished(QWidget* control, QPoint from) {
    if (control == &m_icon) {
        m_history.record(EditStep::move(names::IconBox, from, m_icon.pos()));
        m_linger.start(kLingerMs);
    }
}

void IconPlacement::beginMoving() {
    // The icon's shape as it shows now, transparent pixels left clear.
    QImage shown(m_icon.size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    m_icon.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
    m_coverage.setShape(shown);
    m_guide.showOver(m_avatar.geometry());
    checkCoverage();
}

void IconPlacement::checkCoverage() {
    using Place = CircleCoverage::Place;
    const Place place = m_coverage.placeOf(m_icon.pos(), m_avatar.geometry());
    if (place == Place::Inside) {
        if (m_hint.showing(messages::IconPartlyOutsideCircle) ||
            m_hint.showing(messages::IconOutsideCircle)) {
            m_hint.clear();
        }
        return;
    }
    m_hint.show(place == Place::Outside ? messages::IconOutsideCircle
                                        : messages::IconPartlyOutsideCircle,
                kWarningMs);
}

void IconPlacement::lingerEnded() {
    settle();
    m_guide.hide();
}

} // namespace pelomir
