/*
 * Sorts the system's font families for the words' editor by the scripts they cover, and picks the
 * one it starts with.
 */
#include "app/TextFonts.h"

#include <QFontDatabase>

namespace pelomir {

namespace {

bool hasEastAsian(const QList<QFontDatabase::WritingSystem>& systems) {
    return systems.contains(QFontDatabase::TraditionalChinese) ||
           systems.contains(QFontDatabase::Japanese) || systems.contains(QFontDatabase::Korean);
}

} // namespace

QStringList textFamilies() {
    QStringList simplified;
    QStringList eastAsian;
    QStringList others;
    for (const QString& family : QFontDatabase::families()) {
        // Private families are the system's own interface fonts, not meant to be offered for
        // choice.
        if (QFontDatabase::isPrivateFamily(family)) {
            continue;
        }
        const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
        // The first match decides: a family with both Simplified Chinese and Japanese goes into
        // the first group and is listed once.
        if (systems.contains(QFontDatabase::SimplifiedChinese)) {
            simplified << family;
        } else if (hasEastAsian(systems)) {
            eastAsian << family;
        } else {
            others << family;
        }
    }
    return simplified + eastAsian + others;
}

QStringList preferredTextFamilies() {
#ifdef Q_OS_WIN
    // One font under its Chinese and its English name, as a system may list either.
    return {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei")};
#else
    return {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
#endif
}

// The order of preferred outranks that of families: with WenQuanYi Micro Hei listed before Noto
// Sans CJK SC, Noto is still returned. Case is ignored, and the result has the spelling used in
// families, so the font box can find it.
QString defaultTextFamily(const QStringList& families, const QStringList& preferred) {
    for (const QString& wanted : preferred) {
        for (const QString& family : families) {
            if (family.compare(wanted, Qt::CaseInsensitive) == 0) {
                return family;
            }
        }
    }
    return families.isEmpty() ? QString() : families.front();
}

} // namespace pelomir
