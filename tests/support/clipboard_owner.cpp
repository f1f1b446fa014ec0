// Takes the X11 clipboard and holds it as a test needs:
//   clipboard_owner frozen          owns the clipboard and never answers a request
//   clipboard_owner serve N [PIECE] offers N bytes as image/png (a PNG signature, then a
//                                   counting pattern) and text; data over PIECE bytes goes
//                                   in PIECE-sized pieces (INCR)
//   clipboard_owner serve @FILE [PIECE]  offers the file's bytes as image/png instead
// Prints "ready" once it owns the clipboard, then runs until it is ended.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Shared by atom() and Server; main sets it before using either.
xcb_connection_t* connection = nullptr;

// Asks the X server for the number of a name, creating it if needed (the 0 argument), and waits
// for the reply. Gives XCB_ATOM_NONE when no reply comes. The reply belongs to the caller and must
// be freed.
xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

std::vector<unsigned char> pictureBytes(size_t size) {
    static const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The pattern repeats every 251 bytes, a prime, so pieces of a round size such as 4096
        // start at different values and a lost or swapped piece shows. Byte 250 holds 250, byte
        // 251 holds 0. A size under 8 cuts the signature short.
        bytes[i] = i < sizeof png ? png[i] : static_cast<unsigned char>(i % 251);
    }
    return bytes;
}

// Filled when a large answer begins and inactive again once the empty closing piece is written.
// sent is the offset of the next piece in the server's data.
struct Transfer { // one INCR transfer under way
    xcb_window_t requestor = 0;
    xcb_atom_t property = 0;
    xcb_atom_t type = 0;
    size_t sent = 0;
    bool active = false;
};

// Answers clipboard requests from data. Up to piece bytes go in a single property; more starts a
// transfer that answer() opens and next() carries on, one piece for each deletion by the
// requestor.
struct Server {
    xcb_window_t window;
    xcb_atom_t targets, incr, png, utf8;
    std::vector<unsigned char> data;
    size_t piece;
    Transfer transfer;

    // Tells the requestor that its request is settled. The fields are copied from the request so
    // that it can match the two; XCB_ATOM_NONE as property means refusal.
    void notify(const xcb_selection_request_event_t* request, xcb_atom_t property) {
        xcb_selection_notify_event_t event{};
        event.response_type = XCB_SELECTION_NOTIFY;
        event.time = request->time;
        event.requestor = request->requestor;
        event.selection = request->selection;
        event.target = request->target;
        event.property = property;
        xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
    }

    void answer(const xcb_selection_request_event_t* request) {
        // Older clients may name no property; the convention is then to use the target as the
        // property name.
        const xcb_atom_t property =
            request->property == XCB_ATOM_NONE ? request->target : request->property;
        if (request->target == targets) {
            const xcb_atom_t offered[] = {targets, png, utf8};
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                XCB_ATOM_ATOM, 32, 3, offered);
        } else if (request->target == utf8) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                utf8, 8, 5, "12345");
        } else if (request->target == png && data.size() <= piece) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                png, 8, uint32_t(data.size()), data.data());
        } else if (request->target == png) {
            const uint32_t size = uint32_t(data.size());
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            // Must come before the INCR property is written: without this event mask the
            // requestor's deletion of it would go unseen and the transfer would never advance.
            xcb_change_window_attributes(connection, request->requestor, XCB_CW_EVENT_MASK, &mask);
            // Announces the total size in place of the data; the first piece waits until the
            // requestor deletes this property.
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, property,
                                incr, 32, 1, &size);
            transfer = {request->requestor, property, png, 0, true};
        } else {
            notify(request, XCB_ATOM_NONE);
            return;
        }
        notify(request, property);
    }

    // The requestor deleted the property: the next piece, or the empty one at the end.
    void next(const xcb_property_notify_event_t* event) {
        // Writing a piece raises a property event as well, with another state, so only deletions
        // of the transfer's own property count.
        if (!transfer.active || event->window != transfer.requestor ||
            event->atom != transfer.property || event->state != XCB_PROPERTY_DELETE) {
            return;
        }
        // With 100000 bytes and a piece of 40000, successive calls send 40000, 40000, 20000 and
        // then 0. The empty write tells the requestor that the data is complete, and only then
        // does the transfer become inactive.
        const size_t count = std::min(piece, data.size() - transfer.sent);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, transfer.requestor,
                            transfer.property, transfer.type, 8, uint32_t(count),
                            data.data() + transfer.sent);
        transfer.sent += count;
        transfer.active = count > 0;
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "frozen" && !(mode == "serve" && argc > 2)) {
        std::fprintf(stderr, "usage: %s frozen | serve BYTES [PIECE]\n", argv[0]);
        return 2;
    }
    connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even on failure, so the error has to be asked for.
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    Server server{};
    server.window = xcb_generate_id(connection);
    // A 1 x 1 input-only window that is never mapped; it exists to own the selection and receive
    // its requests.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, server.window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    server.targets = atom("TARGETS");
    server.incr = atom("INCR");
    server.png = atom("image/png");
    server.utf8 = atom("UTF8_STRING");
    xcb_set_selection_owner(connection, server.window, clipboard, XCB_CURRENT_TIME);
    // Setting the owner brings no reply, so ownership is confirmed by asking who holds the
    // selection now.
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const bool owns = owner && owner->owner == server.window;
    std::free(owner);
    if (!owns) {
        std::fprintf(stderr, "could not take the clipboard\n");
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is buffered, so without the flush a waiting test would not see the line.
    // Requests that arrive before the data is loaded wait on the connection.
    std::fflush(stdout);
    if (mode == "frozen") {
        for (;;) {
            pause(); // requests pile up unanswered
        }
    }
    if (argv[2][0] == '@') {
        // A file that cannot be opened yields no bytes, and image/png is then offered empty.
        std::ifstream file(argv[2] + 1, std::ios::binary);
        server.data.assign(std::istreambuf_iterator<char>(file), {});
    } else {
        server.data = pictureBytes(std::strtoul(argv[2], nullptr, 10));
    }
    // Without PIECE the limit equals the data size, so everything goes in one property.
    server.piece = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : server.data.size();
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        // The top bit only marks events sent by another client; clearing it leaves the event type.
        const int type = event->response_type & ~0x80;
        if (type == XCB_SELECTION_REQUEST) {
            server.answer(reinterpret_cast<xcb_selection_request_event_t*>(event));
        } else if (type == XCB_PROPERTY_NOTIFY) {
            server.next(reinterpret_cast<xcb_property_notify_event_t*>(event));
        }
        std::free(event);
        // Requests are buffered, so the answer must be pushed out before the loop blocks for the
        // next event. The loop ends when the connection fails and the wait returns null.
        xcb_flush(connection);
    }
    return 0;
}
