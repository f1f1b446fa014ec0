#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pelomir {

namespace {

// Where Qt's catalogues live: Qt's own folder, or beside the program as a Windows
// deployment puts them.
QStringList catalogueFolders() {
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
}

} // namespace

bool installQtTranslations() {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(QCoreApplication::instance());
    // qtbase holds every text of the widgets used here; a deployment may merge all of Qt's
    // catalogues into one "qt" file instead.
    for (const QString& folder : catalogueFolders()) {
        for (const char* name : {"qtbase", "qt"}) {
            if (translator->load(chinese, QString::fromLatin1(name), QStringLiteral("_"), folder)) {
                return QCoreApplication::installTranslator(translator);
            }
        }
    }
    delete translator;
    return false;
}

} // namespace pelomir
