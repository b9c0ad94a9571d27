#pragma once

#include <QString>
#include <QStringList>

// The answers that make a new project. Without the wizard the defaults below apply, with the
// product name taken from the dictionary (key MyApplication) when `productName` is empty.
struct TNewProjectAnswers {
    QString companyName;
    QString productName;
    QString version = QStringLiteral("1.00");
    QString installPath; // empty: "<PROGRAM_FILES>\" followed by the product name
    bool uninstall = true;
    QString publisher;
    QString helpLink;
    QString contact;
    QString support;
    QString readme;
    QString update;
    QString comments;

    // Files to import into the application folder.
    QString sourceFolder;
    bool includeSubFolders = false;
    bool includeExtensions = true; // true: only the listed extensions; false: all but them
    QStringList extensions;
    QString mainProgram; // name below sourceFolder

    bool productMenu = false;
    bool desktopShortcut = false;
    bool uninstallShortcut = false;

    QString regFile;

    bool installBde = false;
    bool bdeFull = true;
    QStringList bdeAliases;

    // Lines name=kind; kind "1" = user data source, anything else = system data source.
    QStringList odbcSources;
};
