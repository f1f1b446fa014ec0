#pragma once

#include "platform/os/ClipboardReader.h"

#include <QHash>
#include <cstdint>
#include <optional>

struct xcb_connection_t;

namespace pelomir {

// The clipboard on X11, read over a connection of its own: the owner is asked
// for its formats (TARGETS) and then for each format chosen, and waiting ends
// at the deadline, which Qt's own clipboard cannot do. While this program owns
// the clipboard, Qt's copy of it is read instead. Data is read for the formats
// that the last call of formats() found.
class X11ClipboardReader : public ClipboardReader {
public:
    explicit X11ClipboardReader(MimeDataReader::Source qtClipboard);
    ~X11ClipboardReader() override;
    X11ClipboardReader(const X11ClipboardReader&) = delete;
    X11ClipboardReader& operator=(const X11ClipboardReader&) = delete;

    Formats formats(QDeadlineTimer deadline) override;
    Data data(const QString& format, qint64 maxBytes, QDeadlineTimer deadline) override;

private:
    using Atom = std::uint32_t;

    bool connected();
    void disconnect();
    Atom atom(const char* name);
    std::optional<Atom> convert(Atom target, QDeadlineTimer deadline);
    Data readProperty(qint64 maxBytes, QDeadlineTimer deadline);
    Data readIncrementally(qint64 maxBytes, QDeadlineTimer deadline);
    QByteArray propertyBytes(bool remove, std::uint32_t longs, Atom* type = nullptr,
                             std::uint32_t* after = nullptr);
    QStringList targetNames(const QByteArray& atoms);

    MimeDataReader m_qt;
    xcb_connection_t* m_connection = nullptr;
    std::uint32_t m_window = 0;
    Atom m_clipboard = 0;
    Atom m_targets = 0;
    Atom m_incr = 0;
    Atom m_property = 0;
    QHash<QString, Atom> m_offered; // by the last answer to TARGETS
    bool m_viaQt = false;           // the last formats came from Qt's own copy
};

} // namespace pelomir
