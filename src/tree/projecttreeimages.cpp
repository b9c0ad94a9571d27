/*
 * Works out the image index that a list item shows for a file or a shortcut, as an index into
 * TempImages. Shell type icons are appended once per extension and remembered in m_typeImages.
 * Shortcut icons with the overlay are remembered per extension in the separate m_shortcutImages.
 * Icons taken from a file are appended on every call.
 */
#include "projecttree.h"

#include "build/iconhandler.h"
#include "gui/commonimages.h"
#include "platform/shell.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QFileInfo>

namespace {

// The cache key of a file's type: its extension (letter case ignored); a name without one
// shares the key of other such names.
QString typeKey(const QString& fileName) {
    // Both separators are stripped first, so a dot in a folder name is not taken:
    // "C:\dir.x\readme" gives an empty key.
    const QString name = fileName.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The key keeps the dot: "Setup.EXE" gives ".exe".
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

} // namespace

int TProjectTree::FileTypeImage(const QString& fileName, QString* typeName) {
    // Filled before the cache lookup, so the type name is set on a cache hit too.
    if (typeName)
        *typeName = PlatformShell::fileTypeName(fileName).left(PlatformShell::kMaxTypeNameLength);
    const QString key = typeKey(fileName);
    const auto found = m_typeImages.constFind(key);
    if (found != m_typeImages.constEnd())
        return found.value();
    const int index = AddTempImage(PlatformShell::fileTypeIcon(fileName));
    m_typeImages.insert(key, index);
    return index;
}

int TProjectTree::ShortcutImage(int iconIndex, int targetId, int iconFileId, const QString& url) {
    TMemTable* files = m_data.Files();
    const auto fileName = [files](int id) -> QVariant {
        return files ? files->lookupValue(TableField::Id, id, TableField::FileName) : QVariant();
    };
    const auto typeWithOverlay = [this](const QString& name) {
        const QString key = typeKey(name);
        const auto found = m_shortcutImages.constFind(key);
        if (found != m_shortcutImages.constEnd())
            return found.value();
        const int index =
            AddTempImage(PlatformShell::withShortcutOverlay(PlatformShell::fileTypeIcon(name)));
        m_shortcutImages.insert(key, index);
        return index;
    };

    // No icon index: the image follows what targetId names, checked in order: a file row, then a
    // folder row, then a mailto URL, else text.
    if (iconIndex < 0) {
        const QVariant target = fileName(targetId);
        if (target.isValid())
            return typeWithOverlay(target.toString());
        TMemTable* folders = m_data.Folders();
        // Looking up the Id column only tests that a folder row with this id exists.
        if (folders && folders->lookupValue(TableField::Id, targetId, TableField::Id).isValid())
            return CommonImages::ShortcutFolder;
        if (url.left(7).compare(QLatin1String("mailto:"), Qt::CaseInsensitive) == 0)
            return CommonImages::ShortcutMail;
        return CommonImages::ShortcutText;
    }

    const QVariant iconFile = fileName(iconFileId);
    // Without an icon file row the result is image 0.
    if (!iconFile.isValid())
        return 0;
    const QIcon icon = IconFromFile(iconFile.toString(), iconIndex);
    // No icon at that index: the icon file's own type icon with the overlay is used.
    if (icon.isNull())
        return typeWithOverlay(iconFile.toString());
    return AddTempImage(icon);
}

QIcon TProjectTree::IconFromFile(const QString& fileName, int index) {
    // A negative index or a path that is not an existing file yields a null icon.
    if (index < 0 || !QFileInfo(fileName).isFile())
        return {};
    return TIconHandler::iconFromFile(fileName, index);
}
