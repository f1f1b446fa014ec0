#include "support/ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

namespace pelomir::test {

QString readableText(const QWidget* box) {
    const auto* message = qobject_cast<const QMessageBox*>(box);
    if (!message) {
        return {};
    }
    if (message->textFormat() != Qt::RichText) {
        return message->text();
    }
    QTextDocument document;
    document.setHtml(message->text());
    QStringList lines = document.toPlainText().split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.trimmed().isEmpty()) {
            line.clear(); // a blank line is a block holding one no-break space
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QTimer* whenModalShows(std::function<void(QWidget*)> action, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    // Counts ticks of 10 ms, so 10000 ms gives 1000 looks before the timer gives up.
    auto remaining = std::make_shared<int>(timeoutMs / 10);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, remaining, action = std::move(action)] {
                         QWidget* modal = QApplication::activeModalWidget();
                         if (modal && modal->isVisible()) {
                             // Stopped before the action runs, as the action may spin an event
                             // loop in which the timer would fire again.
                             timer->stop();
                             timer->deleteLater();
                             action(modal);
                         } else if (--*remaining <= 0) {
                             timer->stop();
                             timer->deleteLater();
                         }
                     });
    timer->start(10);
    return timer;
}

void acceptNextMessage(SeenMessage* seen, const QString& press) {
    seen->stopWatching();
    seen->watcher = whenModalShows([seen, press](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            return;
        }
        seen->text = readableText(box);
        seen->title = box->windowTitle();
        seen->buttons.clear();
        QAbstractButton* chosen = box->button(QMessageBox::Ok);
        for (QAbstractButton* button : box->buttons()) {
            seen->buttons.append(button->text());
            if (!press.isEmpty() && button->text() == press) {
                chosen = button;
            }
        }
        seen->shown = true;
        if (chosen) {
            chosen->click();
        } else {
            box->accept();
        }
    });
}

} // namespace pelomir::test
