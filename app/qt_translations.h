#pragma once

// Qt's own texts in Russian: the file dialog, the standard buttons ("Отмена", "Сохранить") and
// every other text Qt draws itself, so that nothing English shows inside the Russian program.
// The program's own texts are its own and stay as they are, also the English ones ("Confirm").

class QCoreApplication;

namespace krt {

/// Loads Qt's Russian translation from Qt's translations folder
/// (QLibraryInfo::TranslationsPath; the Debian package qt6-translations-l10n) and installs it
/// into `app`, whatever the user's locale: the whole program speaks Russian. Returns false, and
/// Qt's texts stay English, when that translation is not installed.
bool InstallQtTranslations(QCoreApplication& app);

} // namespace krt
