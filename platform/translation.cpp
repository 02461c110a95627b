#include "platform/translation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

QTranslator *translation = nullptr;

} // namespace

QString translated(const char *context, const char *source, const char *disambiguation, int n)
{
    QString text;
    if (translation)
        text = translation->translate(context, source, disambiguation, n);
    if (text.isEmpty())
        text = QString::fromUtf8(source);
    if (n >= 0)
        text.replace(QStringLiteral("%n"), QString::number(n));
    return text;
}

void useTranslation(QTranslator *translator)
{
    // The application object's texts follow: the earlier translation goes from it.
    if (translation && QCoreApplication::instance())
        QCoreApplication::removeTranslator(translation);
    translation = translator;
    installTranslation();
}

void installTranslation()
{
    if (translation && QCoreApplication::instance())
        QCoreApplication::installTranslator(translation);
}

QString interfaceLanguage()
{
    return translation ? translation->language() : QStringLiteral("ja");
}
