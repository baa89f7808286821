// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Translators outlive every application object; installing one twice in the
// same application is harmless, so a new application object reinstalls.
QTranslator& programTranslator()
{
    static QTranslator translator;
    return translator;
}

QTranslator& qtTranslator()
{
    static QTranslator translator;
    return translator;
}

} // namespace

bool LoadTranslations(const QLocale& language)
{
    QTranslator& program = programTranslator();
    QTranslator& qt = qtTranslator();
    QCoreApplication::removeTranslator(&program);
    QCoreApplication::removeTranslator(&qt);
    // A load that finds no file leaves the translator empty; only a loaded
    // one is installed, and without one the source texts (English) show.
    const bool translated = program.load(language, QStringLiteral("stampkin"), QStringLiteral("_"),
        QStringLiteral(":/translations"));
    if (qt.load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qt);
    if (translated)
        QCoreApplication::installTranslator(&program);
    return translated;
}

bool InstallTranslations()
{
    return LoadTranslations(QLocale::system());
}
