#pragma once

// The project tree over a real document for the node tests: a main tree and a report-style list
// with their TProjectTree, errors recorded instead of shown, and fake property dialogs installed
// through the tree's NodeEditors interface (no real dialog opens in a node test; the dialogs
// themselves are tested in tst_editordialogs).

#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"
#include "tree/nodeeditors.h"
#include "tree/projecttree.h"
#include "tree/setupobject.h"

#include <QAction>
#include <QMenu>
#include <QStringList>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

// Property dialogs answered by functions. A dialog without an answer reports Cancel; every call
// is recorded as "<dialog>:<caption>" (the caption is empty for the dialogs without one).
// Row-bound answers may write the current row of their table, as the real dialogs do; value
// answers change the values they get and return true for OK. The values of a value dialog reach
// the caller only on OK.
class FakeNodeEditors final : public NodeEditors {
public:
    using RowAnswer = std::function<bool(TSetupData& data, const QString& caption)>;
    template <class T> using ValueAnswer = std::function<bool(T& values)>;

    RowAnswer package;
    RowAnswer file;
    std::function<bool(TSetupData& data, const QString& caption, bool nameReadOnly,
                       bool optionReadOnly)>
        folder;
    std::function<bool(const QString& caption, TProjectProperties& values)> project;
    ValueAnswer<TShortcutProperties> shortcut;
    ValueAnswer<TCommandProperties> command;
    ValueAnswer<TSmartImportOptions> import;
    ValueAnswer<TFileTypeProperties> fileType;
    ValueAnswer<TVerbProperties> verb;
    ValueAnswer<TRegValue> registryValue;
    ValueAnswer<TOdbcDataSource> dataSource;
    // Runtime dialogs: the answer gets the texts to change ("params", "subParams").
    std::function<bool(QString& params, QString& subParams)> bdeRuntime;
    std::function<bool(QString& params)> mdacRuntime;
    // Database and COM+ dialogs; the import chooser gets the catalog's names.
    ValueAnswer<TDatabaseValues> database;
    ValueAnswer<TMtsAppValues> mtsApplication;
    ValueAnswer<TMtsComponentValues> mtsComponent;
    std::function<bool(const QStringList& names, QString& chosen)> mtsImport;

    QStringList calls;

    bool editPackage(QWidget*, TSetupData& data, const QString& caption) override {
        calls << "package:" + caption;
        return package && package(data, caption);
    }
    bool editFolder(QWidget*, TSetupData& data, const QString& caption, bool nameReadOnly,
                    bool optionReadOnly) override {
        calls << "folder:" + caption;
        return folder && folder(data, caption, nameReadOnly, optionReadOnly);
    }
    bool editFile(QWidget*, TSetupData& data, const QString& caption) override {
        calls << "file:" + caption;
        return file && file(data, caption);
    }
    bool editProject(QWidget*, TSetupData&, const QString& caption,
                     TProjectProperties& values) override {
        calls << "project:" + caption;
        if (!project)
            return false;
        return answerValues(values, ValueAnswer<TProjectProperties>([&](TProjectProperties& v) {
                                return project(caption, v);
                            }));
    }
    bool editShortCut(QWidget*, TSetupData&, TShortcutProperties& values) override {
        calls << "shortcut:";
        return answerValues(values, shortcut);
    }
    bool editCommand(QWidget*, TSetupData&, TCommandProperties& values) override {
        calls << "command:";
        return answerValues(values, command);
    }
    bool smartImport(QWidget*, TSetupData&, TSmartImportOptions& options) override {
        calls << "import:";
        return answerValues(options, import);
    }
    bool editBdeRuntime(QWidget*, TSetupData&, QString& params, QString& subParams) override {
        calls << "bde:" + params + "|" + subParams;
        return bdeRuntime && bdeRuntime(params, subParams);
    }
    bool editMdacRuntime(QWidget*, TSetupData&, QString& params) override {
        calls << "mdac:" + params;
        return mdacRuntime && mdacRuntime(params);
    }
    bool editDatabase(QWidget*, TSetupData&, TDatabaseValues& values) override {
        calls << "database:" + values.name;
        return answerValues(values, database);
    }
    bool editMtsApplication(QWidget*, TSetupData&, TMtsAppValues& values) override {
        calls << "mtsApplication:" + values.name;
        return answerValues(values, mtsApplication);
    }
    bool editMtsComponent(QWidget*, TSetupData&, TMtsComponentValues& values) override {
        calls << "mtsComponent:" + values.progId;
        return answerValues(values, mtsComponent);
    }
    bool chooseMtsApplication(QWidget*, TSetupData&, const QStringList& names,
                              QString& chosen) override {
        calls << "mtsImport:" + names.join(',');
        return mtsImport && mtsImport(names, chosen);
    }
    bool editFileType(QWidget*, TSetupData&, TFileTypeProperties& values) override {
        calls << "fileType:";
        return answerValues(values, fileType);
    }
    bool editVerb(QWidget*, TSetupData&, TVerbProperties& values) override {
        calls << "verb:";
        return answerValues(values, verb);
    }
    bool editRegistryValue(QWidget*, TSetupData&, TRegValue& value) override {
        calls << "registryValue:";
        return answerValues(value, registryValue);
    }
    bool chooseDataSource(QWidget*, TSetupData&, TOdbcDataSource& source) override {
        calls << "dataSource:";
        return answerValues(source, dataSource);
    }

private:
    // The answer works on a copy, which replaces the values on OK only.
    template <class T, class Answer> static bool answerValues(T& values, const Answer& answer) {
        if (!answer)
            return false;
        T edited = values;
        if (!answer(edited))
            return false;
        values = edited;
        return true;
    }
};

using TreeValues = std::initializer_list<std::pair<QString, QVariant>>;

struct TreeFixture {
    TdmMain dm;
    TSetupData& d = dm.SetupData();
    QTreeWidget tree;
    QTreeWidget list;
    std::unique_ptr<TProjectTree> view;
    FakeNodeEditors editors;
    QStringList errors;

    // `newProject`: start with the blank project of TSetupData::NewProject (else empty tables).
    explicit TreeFixture(bool newProject = true) {
        list.setColumnCount(3);
        list.setRootIsDecorated(false);
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view = std::make_unique<TProjectTree>(d, &tree, &list);
        view->ErrorDisplay = [this](const QString& m) { errors << m; };
        view->SetNodeEditors(&editors);
        if (newProject)
            d.NewProject();
    }
    ~TreeFixture() { view.reset(); }
    TreeFixture(const TreeFixture&) = delete;
    TreeFixture& operator=(const TreeFixture&) = delete;

    TSetupData& data() { return d; }

    // --- Rows ------------------------------------------------------------------------------
    // Appends a row with these values and returns its id.
    static int append(TMemTable* t, TreeValues values) {
        t->setFiltered(false);
        t->append();
        for (const auto& [field, value] : values)
            t->setValue(field, value);
        const int id = t->asInteger(TableField::Id);
        t->post();
        return id;
    }
    static bool exists(TMemTable* t, int id) {
        t->setFiltered(false);
        return t->locate(TableField::Id, id);
    }
    static int rows(TMemTable* t) {
        t->setFiltered(false);
        return t->recordCount();
    }

    // --- Elements --------------------------------------------------------------------------
    // The first main-tree node of class T with this id.
    template <class T> QTreeWidgetItem* treeNode(int id) const {
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
            TSetupObject* o = TSetupObject::objectOf(*it);
            if (o && o->Is<T>() && o->Id() == id)
                return *it;
        }
        return nullptr;
    }
    template <class T> T* treeObject(int id) const {
        return static_cast<T*>(TSetupObject::objectOf(treeNode<T>(id)));
    }
    // The first main-list item of class T with this id.
    template <class T> QTreeWidgetItem* listItem(int id) const {
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            TSetupObject* o = TSetupObject::objectOf(list.topLevelItem(i));
            if (o && o->Is<T>() && o->Id() == id)
                return list.topLevelItem(i);
        }
        return nullptr;
    }
    // The first main-list item with this text.
    QTreeWidgetItem* listItemWithText(const QString& text) const {
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            if (list.topLevelItem(i)->text(0) == text)
                return list.topLevelItem(i);
        return nullptr;
    }
    QStringList childTexts(QTreeWidgetItem* node) const {
        QStringList texts;
        for (int i = 0; node && i < node->childCount(); ++i)
            texts << node->child(i)->text(0);
        return texts;
    }
    // The first column of every list row.
    QStringList listNames() const {
        QStringList texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            texts << list.topLevelItem(i)->text(0);
        return texts;
    }
    void select(QTreeWidgetItem* node) { view->SelectNode(node); }

    // --- Menus -----------------------------------------------------------------------------
    // The node menu of an element (its object's BuildMenu).
    static std::unique_ptr<QMenu> menuOf(QTreeWidgetItem* item) {
        auto menu = std::make_unique<QMenu>();
        TSetupObject::objectOf(item)->BuildMenu(menu.get());
        return menu;
    }
    // "objectName=text" of every top-level entry of an element's menu.
    static QStringList menuEntries(QTreeWidgetItem* item) {
        QStringList entries;
        const auto menu = menuOf(item);
        for (QAction* a : menu->actions())
            entries << a->objectName() + "=" + a->text();
        return entries;
    }
    // Triggers the entry `name` (at any depth) of an element's menu; false when there is none.
    static bool trigger(QTreeWidgetItem* item, const char* name) {
        const auto menu = menuOf(item);
        QAction* action = menu->findChild<QAction*>(QString::fromLatin1(name));
        if (!action)
            return false;
        action->trigger();
        return true;
    }
};
