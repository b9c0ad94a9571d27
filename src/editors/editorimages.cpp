/*
 * Supplies the icons the editors show. Most are taken by index from the shared CommonImages list,
 * and one comes from the application style.
 */
#include "editorimages.h"

#include "gui/commonimages.h"

#include <QApplication>
#include <QStyle>

namespace EditorImages {

namespace {
QIcon common(int index) {
    return CommonImages::images().value(index);
}
} // namespace

QIcon filesHeading() {
    return common(CommonImages::FilesHeading);
}
QIcon folder() {
    return CommonImages::withSelected(common(CommonImages::Folder),
                                      common(CommonImages::FolderSelected));
}
QIcon otherLocation() {
    return common(CommonImages::ShortcutText);
}
QIcon folderLarge() {
    return common(CommonImages::Folder);
}
QIcon defaultProgram() {
    // Without an application object there is no style to ask, so an empty icon is returned
    // instead.
    return qApp ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon) : QIcon();
}

} // namespace EditorImages
