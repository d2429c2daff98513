// The toolkit's own texts (file dialog, standard buttons) in Japanese like the rest of the program.
#pragma once

class QCoreApplication;

namespace tivaloren::qt {

// Loads Qt's Japanese translation when it is installed (Debian: qt6-translations-l10n); false, and
// the toolkit stays in English, when it is not.
bool InstallQtJapaneseTranslation(QCoreApplication& app);

}  // namespace tivaloren::qt
