#pragma once

#include "platform/http/HttpClient.h"

#include <QString>
#include <QStringList>

// What the command line prints: in Chinese under a Chinese locale, in English otherwise. The
// causes of a failure are the window's own messages.
namespace pelomir::cli {

bool chinese();
// The text in the user's language; both given as UTF-8.
QString say(const char* zh, const char* en);

QString help();
QString usageHint(); // after a usage error: where to read more
QString unknownOption(const QString& option);
QString missingValue(const QString& option);
QString badValue(const QString& option, const QString& value);
QString unexpected(const QString& argument);
QString exclusive(const QString& a, const QString& b);
QString missing(const QString& what);
QString unknownSticker(const QString& name);
QString tooManyStickers(int most);
QString unknownFormat(const QString& path);
QString cannotRead(const QString& path, const QString& reason);
QString noNumbers();
QString written(const QString& path);
QString failed(const QString& what, const QString& reason);
QString smallAvatar(const QString& number);
QString progress(int ended, int total, int failed);
QString summary(int written, int failed, int cancelled);
// Why a number or a download failed, on one line: the window's words under a Chinese locale;
// otherwise, for a failed transfer, its English equivalent.
QString cause(const QString& problem, HttpOutcome outcome, int status);

} // namespace pelomir::cli
