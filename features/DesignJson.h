#pragma once

#include "features/AvatarLook.h"
#include "features/Sticker.h"
#include "features/StickerText.h"

#include <QJsonObject>

// A design's values as JSON, one pair of functions for each of the document's structures, one
// line for each field. Reading is tolerant of a field left out (it keeps its default) and
// strict about one given: a wrong type or a value out of range refuses the whole object.
namespace pelomir::designjson {

QJsonObject toJson(const Framing& framing);
bool read(const QJsonObject& object, Framing& framing);

QJsonObject toJson(const IconLook& look);
bool read(const QJsonObject& object, IconLook& look);

QJsonObject toJson(const IconPlace& place);
bool read(const QJsonObject& object, IconPlace& place);

QJsonObject toJson(const StickerText::Choice& choice);
bool read(const QJsonObject& object, StickerText::Choice& choice);

// A sticker's own fields; its picture or words are the caller's (by picture index, with the
// words' choice under "text").
QJsonObject toJson(const Sticker& sticker);
bool read(const QJsonObject& object, Sticker& sticker);

} // namespace pelomir::designjson
