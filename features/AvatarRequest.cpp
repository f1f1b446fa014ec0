#include "features/AvatarRequest.h"

#include <QStringDecoder>
#include <algorithm>
#include <iterator>

namespace pelomir::avatar {

namespace {

// How far into a body to look for the signs of a web page.
constexpr qsizetype kSniffBytes = 1024;

// True for empty text, so the caller's length check is needed beside it. QChar::isDigit would also
// let digits of other scripts through.
bool isAsciiDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The start of a body as lower-case text: UTF-8 or plain bytes, or UTF-16 when a
// byte-order mark says so; without the mark and the white space before the first tag.
QByteArray startAsText(const QByteArray& body) {
    QByteArray start = body.left(kSniffBytes);
    if (start.startsWith("\xff\xfe") || start.startsWith("\xfe\xff")) {
        QStringDecoder utf16(QStringConverter::Utf16); // takes its byte order from the mark
        start = QString(utf16(start)).toUtf8();
    } else if (start.startsWith("\xef\xbb\xbf")) {
        start.remove(0, 3);
    }
    return start.toLower().trimmed();
}

} // namespace

QString typedDigits(const QString& typed) {
    const QString folded = typed.normalized(QString::NormalizationForm_KC);
    QString kept;
    kept.reserve(folded.size());
    // By code point, so that a format character beyond the BMP goes whole.
    for (qsizetype i = 0; i < folded.size();) {
        const bool pair =
            folded[i].isHighSurrogate() && i + 1 < folded.size() && folded[i + 1].isLowSurrogate();
        // A lone surrogate is taken as a single unit and kept, since its category is not
        // Other_Format; the digit check in qqNumber then refuses it.
        const char32_t c =
            pair ? QChar::surrogateToUcs4(folded[i], folded[i + 1]) : folded[i].unicode();
        const qsizetype length = pair ? 2 : 1;
        if (QChar::category(c) != QChar::Other_Format) {
            kept += QStringView(folded).mid(i, length);
        }
        i += length;
    }
    return kept;
}

std::optional<QString> qqNumber(const QString& typed) {
    // Trimmed after the folding, when a full-width space has become a plain one and a zero-width
    // character can no longer shield a space. "12345" followed by a zero-width space passes with 5
    // digits; "1234" gives nothing.
    const QString number = typedDigits(typed).trimmed();
    if (number.size() < 5 || number.size() > 12 || !isAsciiDigits(number)) {
        return std::nullopt;
    }
    return number;
}

bool isWebPage(const QByteArray& body, const QByteArray& contentType) {
    const QByteArray type = contentType.trimmed().toLower();
    if (type.startsWith("text/html") || type.startsWith("application/xhtml+xml")) {
        return true;
    }
    const QByteArray start = startAsText(body);
    static const char* const kMarks[] = {"<!doctype html", "<html",  "<head",  "<body",
                                         "<meta",          "<title", "<script"};
    return std::any_of(std::begin(kMarks), std::end(kMarks),
                       [&](const char* mark) { return start.startsWith(mark); }) ||
           (start.startsWith('<') && start.contains("<html"));
}

QByteArray avatarUrl(const QString& number, const QByteArray& host, int side) {
    // Encoding the number keeps it within its own field: an "&" in it becomes %26 instead of
    // starting another parameter. The host is inserted unchanged.
    return QByteArrayLiteral("http://") + host + QByteArrayLiteral("/headimg_dl?bs=qq&dst_uin=") +
           number.toUtf8().toPercentEncoding() + QByteArrayLiteral("&src_uin=") + kSourceSite +
           QByteArrayLiteral("&fid=blog&spec=") + QByteArray::number(side);
}

} // namespace pelomir::avatar
