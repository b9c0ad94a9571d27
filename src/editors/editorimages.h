#pragma once

#include <QIcon>

// The pictures the editors show for project elements.
namespace EditorImages {

QIcon filesHeading();   // a package's files heading
QIcon folder();         // a folder (the open folder when selected, as in the project tree)
QIcon otherLocation();  // the other-locations entry of the picker
QIcon folderLarge();    // the 32-pixel preview of a shortcut to a folder
QIcon defaultProgram(); // the project icon before one is chosen

} // namespace EditorImages
