#pragma once

#include "setupobject.h"

class TMemTable;

// The project node: the first root of the tree. Its caption is the product name; attaching it
// builds the packages.
class TsoProject : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoProject, TSetupObject, SoType::None)

    explicit TsoProject(TSetupData& data, const QString& text = {});

    QString GetCaption() override;
    void SetCaption(const QString& caption) override;
    void Attach(QTreeWidgetItem* node) override;
    void OpenProperties(QObject* sender = nullptr) override;
    // Not a clipboard entry: the thirteen-line parameter summary ("CompanyName=..." CR LF ...).
    QString GetClipboardEntry() override;
    void Initialize(const QString& text) override;
    void BuildMenu(QMenu* menu) override;

    // The add-package command of the menu: a new top-level package.
    void AddPackage();
};

// A package (row of Packages). Inside it hang its group headings (by the package's flags) and
// then its sub-packages.
class TsoPackage : public TSetupObject {
    VEXOR_SETUP_OBJECT(TsoPackage, TSetupObject, SoType::Package)

    // Tags of the group headings (flags Files, Registrys, Commands, FileTypes, ODBC, RunTimes,
    // MSDatabases, MTS).
    enum Heading {
        hFiles = 1,
        hRegistrys,
        hCommands,
        hFileTypes,
        hODBC,
        hRunTimes,
        hMSDatabases,
        hMTS,
    };

    explicit TsoPackage(TSetupData& data, const QString& text = {});

    QString GetCaption() override;
    void SetCaption(const QString& caption) override;
    int CaptionLimit() override;
    void Attach(QTreeWidgetItem* node) override;
    void SetId(qint32 id) override;
    static void DeleteItem(TSetupData& data, int id);
    static void MoveItem(TSetupData& data, int id, TSetupObject* target);
    void OpenProperties(QObject* sender = nullptr) override;
    QString GetClipboardEntry() override;
    void Initialize(const QString& text) override;
    void BuildMenu(QMenu* menu) override;
    bool CanPaste() override;
    void Paste(QObject* sender = nullptr) override;

    // Not into itself, nor into a descendant, nor into the package that holds it already.
    static bool CanDropOn(int draggedId, TSetupObject* target);

    // Adds the heading with this tag (flag, ODBC root keys, tree node). False when nothing
    // changed (unknown tag, missing row, heading present or its class not available).
    bool AddHeading(int tag);
    // The sub-package command of the menu.
    void AddSubPackage();

    // Appends a package under `parentId` (0: top level), runs the package dialog and, on OK,
    // adds its tree node under `parentNode`. Returns the new id, 0 when cancelled.
    static int NewPackage(TSetupData& data, int parentId, QTreeWidgetItem* parentNode);

    // The class of a heading tag; null while that heading's classes are not part of the program.
    static const TSoClass* HeadingClass(int tag);
    // The package row's field of a heading tag ("Files", ...); empty for other tags.
    static QString HeadingFlag(int tag);
    // Whether this package's tree node has a heading of that tag.
    bool HasHeading(int tag) const;

private:
    void addHeadingNode(const TSoClass& cls);
};
