#pragma once

// Which language the program speaks to people: Japanese, its own, or a language it has a
// translation for. Files never change with it.

#include <QString>
#include <QStringList>

// The languages the program has, as BCP 47 tags: "ja" first, then one per translation.
[[nodiscard]] QStringList availableLanguages();

// The value of --language where the command line names one the program has; otherwise the
// first of `systemLanguages` (QLocale::system().uiLanguages(): LANGUAGE, LC_ALL, LC_MESSAGES,
// LANG, in that order) that it has; Japanese when none does, as in the C locale. A wrong
// --language is left for the command line's check to refuse, in the language chosen without it.
[[nodiscard]] QString chooseLanguage(const QStringList &arguments,
                                     const QStringList &systemLanguages);

// Every text from now on in `language`, one of availableLanguages(). False when its translation
// is missing from the program, which then speaks Japanese.
[[nodiscard]] bool speak(const QString &language);
