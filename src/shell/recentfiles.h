#pragma once

#include <QObject>
#include <QStringList>

class QMenu;
class TSettings;

// The recent project files of the main window: the entries of the menu "最近打开的文件"
// (section FILE_LIST of Config.ini, keys F0, F1, ...).
class TRecentFiles : public QObject {
    Q_OBJECT

public:
    // `menu` receives one item per file; it is disabled while the list is empty.
    TRecentFiles(TSettings& settings, QMenu* menu, QObject* parent = nullptr);

    const QStringList& files() const { return m_files; }

    // Reads the section and keeps the paths of existing files, in order.
    void Load();
    // Erases the section and writes the list as F0, F1, ... Throws EStreamError on failure.
    void Save() const;
    // Appends a path unless the list holds it already (compared without regard to case).
    void Add(const QString& path);
    // Removes the path (compared without regard to case); true when it was in the list.
    bool Remove(const QString& path);

    // The menu caption of a path: the path itself when shorter than 25 characters, else its
    // first 10 characters, "..." and its last 14 characters.
    static QString Caption(const QString& path);

signals:
    // The user clicked the item of this path.
    void FileClicked(const QString& path);

private:
    void rebuildMenu();

    TSettings& m_settings;
    QMenu* m_menu;
    QStringList m_files;
};
