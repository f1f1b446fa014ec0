#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QMimeData;

namespace pelomir {

// Reads what the clipboard (or a drop) offers: the list of formats once, then
// the data of the formats chosen, each within a deadline and a byte limit, so
// that an owner that never answers cannot hold the window.
class ClipboardReader {
public:
    enum class Outcome {
        Ok,
        Missing,  // the format is not offered, or its data did not come
        NoAnswer, // the owner did not answer before the deadline
        TooLarge, // more than the limit is offered; bytes hold its start
    };
    struct Data {
        Outcome outcome = Outcome::Missing;
        QByteArray bytes;
    };
    struct Formats {
        bool answered = true;
        // MIME types; every kind of text offered also shows as "text/plain".
        QStringList names;
    };

    static inline const QString kText = QStringLiteral("text/plain");
    // A picture object (Qt's own); its data comes as PNG.
    static inline const QString kImageObject = QStringLiteral("application/x-qt-image");

    virtual ~ClipboardReader() = default;

    virtual Formats formats(QDeadlineTimer deadline) = 0;
    virtual Data data(const QString& format, qint64 maxBytes, QDeadlineTimer deadline) = 0;

    // The reader of the system clipboard for the window system in use.
    static std::unique_ptr<ClipboardReader> forSystemClipboard();
};

// Reads a QMimeData that is already here: a drop, or the clipboard as Qt
// gives it. Its answers come at once; the deadline is not looked at.
class MimeDataReader : public ClipboardReader {
public:
    using Source = std::function<const QMimeData*()>;

    explicit MimeDataReader(Source source) : m_source(std::move(source)) {}

    Formats formats(QDeadlineTimer deadline) override;
    Data data(const QString& format, qint64 maxBytes, QDeadlineTimer deadline) override;

private:
    Source m_source;
};

} // namespace pelomir
