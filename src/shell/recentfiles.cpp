#include "recentfiles.h"

#include "project/settings.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

TRecentFiles::TRecentFiles(TSettings& settings, QMenu* menu, QObject* parent)
    : QObject(parent), m_settings(settings), m_menu(menu) {
    rebuildMenu();
}

QString TRecentFiles::Caption(const QString& path) {
    if (path.size() < 25)
        return path;
    return path.left(10) + QStringLiteral("...") + path.right(14);
}

void TRecentFiles::Load() {
    m_files.clear();
    for (const QString& path : m_settings.recentFiles())
        if (!path.isEmpty() && QFileInfo(path).isFile())
            m_files << path;
    rebuildMenu();
}

void TRecentFiles::Save() const {
    m_settings.setRecentFiles(m_files);
}

void TRecentFiles::Add(const QString& path) {
    if (m_files.contains(path, Qt::CaseInsensitive))
        return;
    m_files << path;
    rebuildMenu();
}

bool TRecentFiles::Remove(const QString& path) {
    for (int i = 0; i < m_files.size(); ++i) {
        if (m_files[i].compare(path, Qt::CaseInsensitive) == 0) {
            m_files.removeAt(i);
            rebuildMenu();
            return true;
        }
    }
    return false;
}

void TRecentFiles::rebuildMenu() {
    if (!m_menu)
        return;
    // The old entries go later: the menu is rebuilt from the handler of one of them (opening a
    // recent file moves it to the top), which must not delete its own entry while it runs.
    for (QAction* old : m_menu->actions()) {
        m_menu->removeAction(old);
        old->deleteLater();
    }
    for (const QString& path : std::as_const(m_files)) {
        // No object name: the item's caption is the path, never translated.
        QAction* item = m_menu->addAction(Caption(path));
        item->setToolTip(path);
        connect(item, &QAction::triggered, this, [this, path] { emit FileClicked(path); });
    }
    m_menu->menuAction()->setEnabled(!m_files.isEmpty());
}
