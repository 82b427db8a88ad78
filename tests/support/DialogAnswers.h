#pragma once
// Answers to the program's own dialogs, for ModalAnswerer.

#include "support/ModalAnswerer.h"

#include <QString>

namespace tavlex_test {

// Picks the folder (0: the file level) in the folder chooser and presses OK.
ModalAnswerer::Answer ChooseFolder(long folderId);

// Types the name, and the address unless it is null, into the Edit page of
// the bookmark properties and presses OK.
ModalAnswerer::Answer EditBookmarkAndOk(const QString& name, const QString& address = QString());

// Types the name into the Edit page of the folder properties and presses OK.
ModalAnswerer::Answer NameFolderAndOk(const QString& name);

} // namespace tavlex_test
