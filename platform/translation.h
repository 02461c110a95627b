#pragma once

// Text a person reads, in the interface's language. The program's own texts are written in
// Japanese, the source language; another language comes from a translation file that app/
// chooses at start.
//
// Unlike QCoreApplication::translate, translated() works before the application object exists:
// the command line, the design and the luminance table are checked, and their mistakes said,
// before anything needs a screen. lupdate knows it as an alias of translate (CMakeLists.txt).

#include <QString>

class QTranslator;

// The text of `source` in context `context`; with `n` ≥ 0, the form for that count, %n replaced
// by it. The source itself when there is no translation.
[[nodiscard]] QString translated(const char *context, const char *source,
                                 const char *disambiguation = nullptr, int n = -1);

// From now on texts come from `translator` (which must outlive their use), and once there is an
// application object, the windows' texts too (see installTranslation()), in place of the earlier
// translation's. Null: the source language.
void useTranslation(QTranslator *translator);
// Hands the translation to the application object just made, for the texts that Qt looks up
// itself (tr(), the window's definition).
void installTranslation();

// The interface's language as a BCP 47 tag: "ja" or, with a translation, the translation's.
[[nodiscard]] QString interfaceLanguage();
