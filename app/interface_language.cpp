#include "app/interface_language.h"

#include "platform/translation.h"

#include <QTranslator>

namespace {

// The part of a tag that names the language: "en" of "en-US", "en_GB" or "en".
QString primaryLanguage(const QString &tag)
{
    return tag.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
}

// The value of the last --language on the command line, as Qt's parser would take it.
QString languageAsked(const QStringList &arguments)
{
    QString asked;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QStringLiteral("--"))
            break;
        if (argument == QStringLiteral("--language") && i + 1 < arguments.size())
            asked = arguments[++i];
        else if (argument.startsWith(QStringLiteral("--language=")))
            asked = argument.sliced(qsizetype(sizeof "--language=") - 1);
    }
    return asked;
}

} // namespace

QStringList availableLanguages()
{
    return {QStringLiteral("ja"), QStringLiteral("en")};
}

QString chooseLanguage(const QStringList &arguments, const QStringList &systemLanguages)
{
    const QStringList available = availableLanguages();
    if (const QString asked = languageAsked(arguments); available.contains(asked))
        return asked;
    for (const QString &tag : systemLanguages) {
        if (available.contains(primaryLanguage(tag)))
            return primaryLanguage(tag);
    }
    return available.first();
}

bool speak(const QString &language)
{
    static QTranslator translator;
    const bool own = language == availableLanguages().first();
    const bool loaded =
        !own && translator.load(QStringLiteral(":/translations/lightness_%1.qm").arg(language));
    useTranslation(loaded ? &translator : nullptr);
    return own || loaded;
}
