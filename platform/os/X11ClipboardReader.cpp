/*
 * Reads the clipboard over an X connection of its own, where each wait for the owner ends at the
 * caller's deadline. formats has to run first: it chooses between Qt and this connection and fills
 * m_offered, where data looks up the atom for a format. A request then goes through convert, which
 * has the owner fill a property on a private window, and readProperty, which fetches it whole or
 * in pieces. An owner that stays silent costs the connection, and connected opens a new one at the
 * next request.
 */
#include "platform/os/X11ClipboardReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <vector>
#include <xcb/xcb.h>

namespace pelomir {

namespace {

// Every target a text can come as; each is offered as "text/plain" too.
bool isText(const QString& target) {
    // The prefix also takes in forms with parameters, such as "text/plain;charset=utf-8".
    return target == QLatin1String("UTF8_STRING") || target == QLatin1String("STRING") ||
           target == QLatin1String("TEXT") || target == QLatin1String("COMPOUND_TEXT") ||
           target.startsWith(QLatin1String("text/plain"));
}

// Room for 16384 atoms of four bytes.
constexpr qint64 kMaxTargetsBytes = 64 * 1024;
// Property lengths are requested in units of four bytes, so this keeps 32 bytes.
constexpr std::uint32_t kHeadLongs = 8; // what is kept of data over the limit
// Four times this is 2147483644 bytes, which still fits a signed 32-bit length.
constexpr std::uint32_t kAllLongs = 0x1fffffff;

// xcb allocates replies and events with malloc, so delete would be wrong for them.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// The next event of the type for our window (a selection notice for the target,
// a new value of the property), or nullptr at the deadline.
xcb_generic_event_t* waitFor(xcb_connection_t* connection, xcb_window_t window, int type,
                             xcb_atom_t which, QDeadlineTimer deadline) {
    for (;;) {
        // The queue is emptied before polling, because xcb may already have read events from the
        // socket that poll would then not report. Events that do not match are dropped.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            // The top bit marks an event sent by another client, as selection notices are: 0x9f
            // becomes 0x1f, XCB_SELECTION_NOTIFY.
            const int kind = event->response_type & ~0x80;
            if (kind == type && type == XCB_SELECTION_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                if (notify->requestor == window && notify->target == which) {
                    return event;
                }
            } else if (kind == type && type == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                // Deleting the property raises a notice too, so the state has to be checked or our
                // own deletions would pass for new data.
                if (notify->window == window && notify->atom == which &&
                    notify->state == XCB_PROPERTY_NEW_VALUE) {
                    return event;
                }
            }
            std::free(event);
        }
        const qint64 left = deadline.remainingTime();
        // A timer that never expires gives -1, so only 0 is the deadline. A broken connection must
        // end the loop as well, since no event will come.
        if (left == 0 || xcb_connection_has_error(connection)) {
            return nullptr;
        }
        // Waits at most a second at a time, which keeps the value within int; 2500 ms take about
        // three rounds. Waking early only means another look at the queue.
        pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&socket, 1, left < 0 ? -1 : int(std::min<qint64>(left, 1000)));
    }
}

} // namespace

X11ClipboardReader::X11ClipboardReader(MimeDataReader::Source qtClipboard)
    : m_qt(std::move(qtClipboard)) {}

X11ClipboardReader::~X11ClipboardReader() {
    disconnect();
}

bool X11ClipboardReader::connected() {
    if (m_connection) {
        return true;
    }
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns an object even on failure, and that one has to be disconnected too.
    if (xcb_connection_has_error(m_connection)) {
        disconnect();
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps to the display's default screen; the test on rem keeps the iterator on a real screen
    // if the number is too high.
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i) {
        xcb_screen_next(&screens);
    }
    m_window = xcb_generate_id(m_connection);
    // Needed for data that comes in pieces, which is announced only by property changes; selection
    // notices arrive without a mask. The window is never mapped and just holds the property.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screens.data->root, 0, 0, 1, 1,
                      0, XCB_WINDOW_CLASS_INPUT_ONLY, screens.data->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    m_clipboard = atom("CLIPBOARD");
    m_targets = atom("TARGETS");
    m_incr = atom("INCR");
    m_property = atom("PELOMIR_CLIPBOARD");
    // Missing atoms are created on request, so a zero here means that the request itself failed.
    if (!m_clipboard || !m_targets || !m_incr || !m_property) {
        disconnect();
        return false;
    }
    return true;
}

// After an owner failed to answer, its answer may still come: a new
// connection never mistakes it for the next one. Atoms stay valid on it.
void X11ClipboardReader::disconnect() {
    // The server destroys the window with the connection. m_offered is kept, so data can still ask
    // for a listed format after reconnecting.
    if (m_connection) {
        xcb_disconnect(m_connection);
    }
    m_connection = nullptr;
}

X11ClipboardReader::Atom X11ClipboardReader::atom(const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(m_connection, 0, std::uint16_t(qstrlen(name)), name);
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(m_connection, cookie, nullptr));
    return reply ? reply->atom : Atom(XCB_ATOM_NONE);
}

ClipboardReader::Formats X11ClipboardReader::formats(QDeadlineTimer deadline) {
    m_offered.clear();
    // When this program owns the clipboard, its own event loop would have to answer the request,
    // and waiting here would hold that up. The choice is stored so that data reads from the same
    // source as the list.
    m_viaQt = QGuiApplication::clipboard()->ownsClipboard() || !connected();
    if (m_viaQt) {
        return m_qt.formats(deadline);
    }
    Formats formats;
    const std::optional<Atom> property = convert(m_targets, deadline);
    if (!property) {
        formats.answered = false;
        return formats;
    }
    if (*property == XCB_ATOM_NONE) {
        return formats; // nobody owns the clipboard, or the owner offers nothing
    }
    const Data targets = readProperty(kMaxTargetsBytes, deadline);
    if (targets.outcome == Outcome::NoAnswer) {
        formats.answered = false;
        return formats;
    }
    formats.names = targetNames(targets.bytes);
    return formats;
}

QStringList X11ClipboardReader::targetNames(const QByteArray& atoms) {
    // A trailing part of an atom is dropped: 10 bytes give 2 atoms.
    const qsizetype count = atoms.size() / qsizetype(sizeof(Atom));
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    // All requests go out before the first reply is read, so the list costs about one round trip
    // instead of one for each name.
    for (qsizetype i = 0; i < count; ++i) {
        Atom target = 0;
        std::memcpy(&target, atoms.constData() + i * sizeof(Atom), sizeof(Atom));
        cookies.push_back(xcb_get_atom_name(m_connection, target));
    }
    QStringList names;
    bool text = false;
    for (qsizetype i = 0; i < count; ++i) {
        const Reply<xcb_get_atom_name_reply_t> reply(
            xcb_get_atom_name_reply(m_connection, cookies[size_t(i)], nullptr));
        // An atom the server does not know costs only its own name.
        if (!reply) {
            continue;
        }
        const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                                 xcb_get_atom_name_name_length(reply.get()));
        Atom target = 0;
        std::memcpy(&target, atoms.constData() + i * sizeof(Atom), sizeof(Atom));
        m_offered.insert(name, target);
        names.append(name);
        text = text || isText(name);
    }
    if (text && !names.contains(kText)) {
        names.append(kText);
    }
    return names;
}

ClipboardReader::Data X11ClipboardReader::data(const QString& format, qint64 maxBytes,
                                               QDeadlineTimer deadline) {
    if (m_viaQt) {
        return m_qt.data(format, maxBytes, deadline);
    }
    // A format missing from the last list gives an empty result without asking the owner.
    const auto target = m_offered.constFind(format);
    if (target == m_offered.constEnd() || !connected()) {
        return {};
    }
    const std::optional<Atom> property = convert(*target, deadline);
    if (!property) {
        return {Outcome::NoAnswer, {}};
    }
    if (*property == XCB_ATOM_NONE) {
        return {};
    }
    return readProperty(maxBytes, deadline);
}

// Asks the owner to put the clipboard as target into the property; the
// property the owner names (none when it refuses), nothing at the deadline.
std::optional<X11ClipboardReader::Atom> X11ClipboardReader::convert(Atom target,
                                                                    QDeadlineTimer deadline) {
    // Notices left from an earlier request could otherwise be taken for the answer to this one.
    while (xcb_generic_event_t* old = xcb_poll_for_event(m_connection)) {
        std::free(old);
    }
    // Removes old contents, so that what is read later can only come from this request.
    xcb_delete_property(m_connection, m_window, m_property);
    xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property,
                          XCB_CURRENT_TIME);
    // Requests wait in a buffer; without the flush the owner might not hear of this one before the
    // deadline.
    xcb_flush(m_connection);
    const Reply<xcb_generic_event_t> event(
        waitFor(m_connection, m_window, XCB_SELECTION_NOTIFY, target, deadline));
    if (!event) {
        disconnect();
        return std::nullopt;
    }
    return reinterpret_cast<xcb_selection_notify_event_t*>(event.get())->property;
}

// Reads from the start of the property. With remove set, the server deletes it only if nothing is
// left unread. A failed request gives empty bytes, just as an empty property does.
QByteArray X11ClipboardReader::propertyBytes(bool remove, std::uint32_t longs, Atom* type,
                                             std::uint32_t* after) {
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        m_connection, remove, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs);
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_connection, cookie, nullptr));
    if (!reply) {
        return {};
    }
    if (type) {
        *type = reply->type;
    }
    if (after) {
        *after = reply->bytes_after;
    }
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

ClipboardReader::Data X11ClipboardReader::readProperty(qint64 maxBytes, QDeadlineTimer deadline) {
    Atom type = XCB_ATOM_NONE;
    std::uint32_t size = 0;
    // A read of length zero moves no data but tells the type and, as the bytes remaining, the full
    // size.
    propertyBytes(false, 0, &type, &size);
    // The property then holds only the announcement of a transfer in pieces, not the data.
    if (type == m_incr) {
        return readIncrementally(maxBytes, deadline);
    }
    if (size > maxBytes) {
        QByteArray head = propertyBytes(true, kHeadLongs);
        // The short read above leaves the property in place when more than 32 bytes were there, so
        // it is deleted explicitly.
        xcb_delete_property(m_connection, m_window, m_property);
        return {Outcome::TooLarge, head};
    }
    QByteArray bytes = propertyBytes(true, kAllLongs);
    if (bytes.isEmpty()) {
        return {};
    }
    return {Outcome::Ok, bytes};
}

// Large data comes in pieces: each time the property is deleted, the owner
// puts the next piece into it; an empty piece ends the data.
ClipboardReader::Data X11ClipboardReader::readIncrementally(qint64 maxBytes,
                                                            QDeadlineTimer deadline) {
    // This deletion tells the owner to begin. The notice for the announcement itself came before
    // the selection notice and was dropped in that wait, so the next new value is the first piece.
    xcb_delete_property(m_connection, m_window, m_property);
    xcb_flush(m_connection);
    QByteArray bytes;
    for (;;) {
        // One deadline covers the whole transfer; a piece that arrives does not extend it.
        const Reply<xcb_generic_event_t> event(
            waitFor(m_connection, m_window, XCB_PROPERTY_NOTIFY, m_property, deadline));
        if (!event) {
            disconnect();
            return {Outcome::NoAnswer, {}};
        }
        // Reading also deletes the property, which asks the owner for the next piece.
        const QByteArray piece = propertyBytes(true, kAllLongs);
        xcb_flush(m_connection);
        if (piece.isEmpty()) {
            return bytes.isEmpty() ? Data{} : Data{Outcome::Ok, bytes};
        }
        bytes += piece;
        // Checked after adding, so the result can exceed the limit by up to one piece: with a
        // limit of 100, two pieces of 60 return TooLarge with 120 bytes.
        if (bytes.size() > maxBytes) {
            disconnect(); // the owner's further pieces are not wanted
            return {Outcome::TooLarge, bytes};
        }
    }
}

} // namespace pelomir
