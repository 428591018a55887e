#pragma once
// Qt's own texts (the standard buttons of message boxes, the file and font dialogs) in the
// interface language, from the translations Qt ships (qtbase_<language>.qm).

#include <QString>

namespace QtTranslations {

// Installs Qt's translation for the interface language, replacing one installed before; for
// English none is needed. False when the language needs one and none could be loaded.
bool Install();

// The folder searched for qtbase_<language>.qm.
QString Folder();

}  // namespace QtTranslations
