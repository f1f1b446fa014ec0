#pragma once

#include <QIconEngine>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>

namespace pelomir {

// An icon drawn from built-in PNG files, one per size, that decodes a size when it is asked
// for and keeps nothing: the window system copies the window's icon when the window is made,
// so its pixels need not stay in the program. All modes and states look alike.
class BuiltInIcon : public QIconEngine {
public:
    // decoded, when given, holds the files' pictures in the same order, already decoded (on a
    // worker at start): each serves the first request for its size and is then let go.
    explicit BuiltInIcon(const QStringList& paths, const QList<QImage>& decoded = {});

    // The icon over paths, as a QIcon.
    static QIcon of(const QStringList& paths, const QList<QImage>& decoded = {});

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override;
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override;
    QIconEngine* clone() const override;
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override;
    QString key() const override;
    bool isNull() override;

private:
    struct File {
        QString path;
        QSize size;
        QImage decoded; // until first asked for
    };
    // The smallest file at least as large as size in both sides, else the largest.
    File* bestFor(QSize size);

    QList<File> m_files; // ascending by width
};

} // namespace pelomir
