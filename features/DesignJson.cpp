/*
 * Turns the document's structures into JSON objects and back. Each read() wraps its object in a
 * Fields, passes the target's present value as the default, and returns whether every field
 * passed; nested objects are read by their own read() and the answers joined. Fields are assigned
 * as they are read, so after a false return the target may be partly changed and should be
 * discarded. A key has to be spelt the same in toJson() and read(), because a key that is not
 * found counts as left out and not as an error.
 */
#include "features/DesignJson.h"

#include <QColor>
#include <QJsonValue>
#include <QStringList>
#include <cmath>

namespace pelomir::designjson {

namespace {

// Places lie within this many box sides of the box; anything further is no design of ours.
constexpr double kFarthest = 100000;
// Both text limits count UTF-16 units, as QString::size() does, so a character outside the basic
// plane counts as two.
constexpr int kLongestText = 2000;
constexpr int kLongestFamily = 200;

// Reads the fields of one object, each with its default when it is left out; any field of a
// wrong type or out of range makes ok() false.
class Fields {
public:
    explicit Fields(const QJsonObject& object) : m_object(object) {}
    bool ok() const { return m_ok; }

    // Both bounds are allowed values. Only an absent key gives the fallback without complaint; a
    // JSON null is present and fails the type check.
    double number(const char* key, double fallback, double least, double most) {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined()) {
            return fallback;
        }
        const double n = v.toDouble(std::nan(""));
        return check(v.isDouble() && std::isfinite(n) && n >= least && n <= most) ? n : fallback;
    }
    // The range is checked first, so the conversion to int cannot overflow. 12.5 fails because its
    // floor is 12. After a failed number() the whole fallback passes here, but ok() stays false.
    int whole(const char* key, int fallback, int least, int most) {
        const double n = number(key, fallback, least, most);
        return check(n == std::floor(n)) ? int(n) : fallback;
    }
    bool flag(const char* key, bool fallback) {
        const QJsonValue v = m_object.value(QLatin1String(key));
        return v.isUndefined() ? fallback : check(v.isBool()) ? v.toBool() : fallback;
    }
    QString text(const char* key, const QString& fallback, int longest) {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isUndefined()) {
            return fallback;
        }
        return check(v.isString() && v.toString().size() <= longest) ? v.toString() : fallback;
    }
    QColor colour(const char* key, const QColor& fallback) {
        // Nine characters are just enough for "#aarrggbb". An empty string is treated like an
        // absent key.
        const QString name = text(key, {}, 9);
        if (name.isEmpty()) {
            return fallback;
        }
        const QColor c(name);
        // The leading # is required because QColor also accepts colour names such as "red".
        return check(name.startsWith(QLatin1Char('#')) && c.isValid()) ? c : fallback;
    }
    // One of names, stored by its name; its index.
    int named(const char* key, int fallback, const QStringList& names) {
        // An absent key yields the fallback's own name and so finds its own index again. The
        // comparison is case sensitive.
        const QString name = text(key, names.value(fallback), 20);
        const int index = int(names.indexOf(name));
        return check(index >= 0) ? index : fallback;
    }
    QJsonObject object(const char* key) {
        const QJsonValue v = m_object.value(QLatin1String(key));
        // An absent object comes back empty, so the nested read() keeps all its defaults. A wrong
        // type also comes back empty, but is recorded as a failure here, in the outer reader.
        check(v.isUndefined() || v.isObject());
        return v.toObject();
    }

private:
    // One failure stays for good, yet the answer is for this value alone, so later good fields are
    // still taken.
    bool check(bool good) {
        m_ok = m_ok && good;
        return good;
    }
    // A reference, so the object must outlive the reader. A temporary from object() lasts until
    // the read() call it was passed to has returned.
    const QJsonObject& m_object;
    bool m_ok = true;
};

QJsonObject point(QPointF p) {
    return {{"x", p.x()}, {"y", p.y()}};
}

// The same range applies to both coordinates.
bool read(const QJsonObject& object, QPointF& p, double least, double most) {
    Fields f(object);
    p.setX(f.number("x", p.x(), least, most));
    p.setY(f.number("y", p.y(), least, most));
    return f.ok();
}

// TextFlow's values by their names in a design file.
const QStringList kFlows = {QStringLiteral("lines"), QStringLiteral("vertical"),
                            QStringLiteral("ring")};

// Opaque colours take the short form. A half transparent red, with alpha 128, is written
// "#80ff0000", alpha first.
QString colourName(const QColor& c) {
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

} // namespace

QJsonObject toJson(const Framing& framing) {
    return {
        {"cropped", framing.cropped}, {"zoom", framing.zoom}, {"centre", point(framing.centre)}};
}

bool read(const QJsonObject& object, Framing& framing) {
    Fields f(object);
    framing.cropped = f.flag("cropped", framing.cropped);
    framing.zoom = f.number("zoom", framing.zoom, 1, Framing::kMaxZoom);
    // f.ok() has to come last: object() can itself record a failure, when "centre" is not an
    // object.
    return read(f.object("centre"), framing.centre, 0, 1) && f.ok();
}

QJsonObject toJson(const IconLook& look) {
    return {{"scale", look.scale},
            {"angle", look.angle},
            {"mirrored", look.mirrored},
            {"keepAspect", look.keepAspect}};
}

bool read(const QJsonObject& object, IconLook& look) {
    Fields f(object);
    look.scale = f.number("scale", look.scale, IconLook::kMinScale, IconLook::kMaxScale);
    look.angle = f.number("angle", look.angle, -180, 180);
    look.mirrored = f.flag("mirrored", look.mirrored);
    look.keepAspect = f.flag("keepAspect", look.keepAspect);
    return f.ok();
}

QJsonObject toJson(const IconPlace& place) {
    return {{"centre", point(place.centre)}, {"look", toJson(place.look)}};
}

bool read(const QJsonObject& object, IconPlace& place) {
    Fields f(object);
    // A bad centre leaves the look unread, which changes nothing in the answer, as the whole place
    // is refused.
    const bool parts = read(f.object("centre"), place.centre, -kFarthest, kFarthest) &&
                       read(f.object("look"), place.look);
    return parts && f.ok();
}

// Writes the flow by name, so the number behind an enumerator never reaches the file.
QJsonObject toJson(const StickerText::Choice& choice) {
    return {{"text", choice.text},
            {"family", choice.family},
            {"pixelSize", choice.pixelSize},
            {"colour", colourName(choice.colour)},
            {"outline", choice.outline},
            {"outlineColour", colourName(choice.outlineColour)},
            {"shadow", choice.shadow},
            {"bold", choice.bold},
            {"flow", kFlows.value(int(choice.flow))}};
}

bool read(const QJsonObject& object, StickerText::Choice& choice) {
    Fields f(object);
    choice.text = f.text("text", choice.text, kLongestText);
    choice.family = f.text("family", choice.family, kLongestFamily);
    choice.pixelSize = f.whole("pixelSize", choice.pixelSize, 1, 1000);
    choice.colour = f.colour("colour", choice.colour);
    choice.outline = f.flag("outline", choice.outline);
    choice.outlineColour = f.colour("outlineColour", choice.outlineColour);
    choice.shadow = f.flag("shadow", choice.shadow);
    choice.bold = f.flag("bold", choice.bold);
    // The index becomes the enumerator, so kFlows must keep the order of TextFlow: "ring" is index
    // 2 and gives TextFlow(2).
    choice.flow = TextFlow(f.named("flow", int(choice.flow), kFlows));
    return f.ok();
}

QJsonObject toJson(const Sticker& sticker) {
    return {{"place", toJson(sticker.place)},
            {"opacity", sticker.opacity},
            {"hidden", sticker.hidden},
            {"locked", sticker.locked}};
}

bool read(const QJsonObject& object, Sticker& sticker) {
    Fields f(object);
    // The result is kept aside, so the sticker's other fields are read even when its place is
    // refused.
    const bool place = read(f.object("place"), sticker.place);
    sticker.opacity = f.number("opacity", sticker.opacity, 0, 1);
    sticker.hidden = f.flag("hidden", sticker.hidden);
    sticker.locked = f.flag("locked", sticker.locked);
    return place && f.ok();
}

} // namespace pelomir::designjson
