#include "editorimages.h"

#include <QApplication>
#include <QStyle>

namespace EditorImages {

namespace {
QIcon standard(QStyle::StandardPixmap which) {
    return qApp ? QApplication::style()->standardIcon(which) : QIcon();
}
} // namespace

QIcon filesHeading() {
    return standard(QStyle::SP_FileDialogDetailedView);
}
QIcon folder() {
    return standard(QStyle::SP_DirIcon);
}
QIcon otherLocation() {
    return standard(QStyle::SP_DriveNetIcon);
}
QIcon folderLarge() {
    return standard(QStyle::SP_DirIcon);
}
QIcon defaultProgram() {
    return standard(QStyle::SP_ComputerIcon);
}

} // namespace EditorImages
