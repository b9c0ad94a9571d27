/*
 * Tests an in-memory table that works through a cursor: append or edit, setValue, then post or
 * cancel, with errors thrown as EDatabaseError. A Fixture builds two linked tables, folders and
 * files, whose afterInsert hooks take ids from one shared counter; files carries a unique index on
 * folder and name and a lookup field that reads Package_id from the folder with a matching id. The
 * tests cover string cutting by byte length, walk order through the active index, filter
 * expressions, locate on one or several fields, row handles that read without moving the cursor,
 * bulk loading, hooks and state rules. Each test builds its own Fixture, so ids start at 1001 in
 * every test.
 */
#include "base/errors.h"
#include "project/ansicodec.h"
#include "project/memtable.h"

#include <QtTest>

class TstMemTable : public QObject {
    Q_OBJECT

private:
    // A small folder/file pair of tables with an id counter, as the project uses them.
    struct Fixture {
        // Shared by both tables and pre-incremented in the hooks, so the first id handed out is
        // 1001 and ids are unique across folders and files.
        qint32 counter = 1000;
        // DisplayName holds at most 10 bytes; the non-unique index "ixid" over id is made the
        // active one.
        TMemTable folders{QStringLiteral("cdFolder")};
        // The unique index on folder_id;file_name refuses a second file of the same name in one
        // folder; "ixID" orders by id without being unique.
        TMemTable files{QStringLiteral("cdFile")};
        Fixture() {
            folders.setDefinitions({TFieldDef::integer("id"), TFieldDef::integer("Package_id"),
                                    TFieldDef::integer("Parent_id"),
                                    TFieldDef::string("DisplayName", 10),
                                    TFieldDef::boolean("ReadOnly")},
                                   {{"ixid", "id", false}});
            folders.setIndexName("ixid");
            files.setDefinitions(
                {TFieldDef::integer("id"), TFieldDef::integer("folder_id"),
                 TFieldDef::string("file_name", 1000), TFieldDef::boolean("visible"),
                 TFieldDef::lookupField("lk_package_id", TFieldType::Integer, 0, "folder_id",
                                        &folders, "id", "Package_id")},
                {{"ixFolderName", "folder_id;file_name", true}, {"ixID", "id", false}});
            files.setIndexName("ixFolderName");
            // Runs inside append, before the caller sets any field; ReadOnly is set here so a new
            // folder never starts with it null.
            folders.afterInsert = [this](TMemTable& t) {
                t.setValue("id", ++counter);
                t.setValue("ReadOnly", false);
            };
            files.afterInsert = [this](TMemTable& t) { t.setValue("id", ++counter); };
        }
        // Returns the id the afterInsert hook gave the row, read back after post.
        int addFolder(int package, int parent, const QString& name) {
            folders.append();
            folders.setValue("Package_id", package);
            folders.setValue("Parent_id", parent);
            folders.setValue("DisplayName", name);
            folders.post();
            return folders.asInteger("id");
        }
        int addFile(int folder, const QString& name) {
            files.append();
            files.setValue("folder_id", folder);
            files.setValue("file_name", name);
            files.post();
            // Reads "ID" though the field is defined as "id": field names are matched without
            // regard to case.
            return files.asInteger("ID");
        }
        // Moves the cursor, and follows the active index and any filter that is on.
        QList<int> walk(TMemTable& t) {
            QList<int> ids;
            for (t.first(); !t.eof(); t.next())
                ids << t.asInteger("id");
            return ids;
        }
    };

private slots:
    // Right after append, the hook's values are there while other fields are null: a null string
    // reads as empty and a null integer as 0.
    void appendRunsHookBeforeCallerSetsFields() {
        Fixture f;
        f.folders.append();
        QCOMPARE(f.folders.asInteger("id"), 1001);
        QCOMPARE(f.folders.value("readonly"), QVariant(false));
        QVERIFY(f.folders.isNull("DisplayName"));
        QCOMPARE(f.folders.asString("DisplayName"), QString());
        QCOMPARE(f.folders.asInteger("Parent_id"), 0);
        f.folders.post();
        QCOMPARE(f.folders.recordCount(), 1);
    }

    // The counter, not the largest stored id, gives the next id: after deleting 1002 the next
    // folder gets 1003.
    void idsAreNeverReused() {
        Fixture f;
        f.addFolder(1, 0, "a");
        const int last = f.addFolder(1, 0, "b");
        QVERIFY(f.folders.locate("id", last));
        f.folders.deleteRow();
        QCOMPARE(f.addFolder(1, 0, "c"), last + 1);
    }

    void uniqueIndexRefusesSecondFileOfSameNameInFolder() {
        Fixture f;
        f.addFile(10, "/src/a.txt");
        f.addFile(11, "/src/a.txt");
        f.files.append();
        f.files.setValue("folder_id", 10);
        f.files.setValue("file_name", "/src/a.txt");
        // A refused post leaves the row in Insert state, so the caller can still change it or
        // cancel.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f.files.post());
        QCOMPARE(f.files.state(), TMemTable::State::Insert);
        f.files.cancel();
        QCOMPARE(f.files.recordCount(), 2);
        // Names differing in case are different files on this system.
        f.addFile(10, "/src/A.txt");
        QCOMPARE(f.files.recordCount(), 3);
        // Renaming into an existing key is refused as well.
        QVERIFY(f.files.locate("folder_id;file_name", {10, "/src/A.txt"}));
        f.files.edit();
        f.files.setValue("file_name", "/src/a.txt");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f.files.post());
        f.files.cancel();
        // Cancel after a refused edit brings back the stored name.
        QCOMPARE(f.files.asString("file_name"), QStringLiteral("/src/A.txt"));
    }

    void stringsAreCutToFieldSize_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored");
        QTest::newRow("ascii fits") << "abcdefghij"
                                    << "abcdefghij";
        QTest::newRow("ascii cut") << "abcdefghijKL"
                                   << "abcdefghij";
        // Ten bytes: "a" + four double-byte characters = 9, the fifth would end at byte 11.
        QTest::newRow("cut before double-byte character")
            << QString::fromUtf8("a新文件夹新") << QString::fromUtf8("a新文件夹");
        // Five double-byte characters take exactly the ten bytes, so nothing is cut.
        QTest::newRow("exactly ten double bytes")
            << QString::fromUtf8("新文件夹新") << QString::fromUtf8("新文件夹新");
    }
    void stringsAreCutToFieldSize() {
        QFETCH(QString, input);
        QFETCH(QString, stored);
        Fixture f;
        f.folders.append();
        f.folders.setValue("DisplayName", input);
        f.folders.post();
        QCOMPARE(f.folders.asString("DisplayName"), stored);
        // The stored text never exceeds the field size in bytes.
        QVERIFY(AnsiCodec::byteLength(f.folders.asString("DisplayName")) <= 10);
    }

    void longFileNameStaysWhole() {
        Fixture f;
        const QString name = QString(1000, QLatin1Char('x'));
        f.addFile(1, name);
        QCOMPARE(f.files.asString("file_name"), name);
        // The 1001-character name is cut to 1000 and equals the first name, which is allowed
        // because it lies in another folder.
        f.addFile(2, name + "y");
        QCOMPARE(f.files.asString("file_name"), name);
    }

    // Ids: b=1001 (folder 2), a2=1002 (folder 2), c=1003 (folder 1); by folder then name the order
    // is c, a2, b.
    void walkFollowsActiveIndex() {
        Fixture f;
        const int b = f.addFile(2, "b");
        const int a2 = f.addFile(2, "a");
        const int c = f.addFile(1, "c");
        QCOMPARE(f.walk(f.files), (QList<int>{c, a2, b}));
        f.files.setIndexName("ixID");
        QCOMPARE(f.walk(f.files), (QList<int>{b, a2, c}));
        // Without an index the walk follows the order of appending, which here is also id order.
        f.files.setIndexName(QString());
        QCOMPARE(f.walk(f.files), (QList<int>{b, a2, c}));
        // Editing a key field moves the row within the index.
        f.files.setIndexName("ixFolderName");
        QVERIFY(f.files.locate("id", c));
        f.files.edit();
        f.files.setValue("folder_id", 3);
        f.files.post();
        // After moving c to folder 3 the order becomes (2,"a"), (2,"b"), (3,"c").
        QCOMPARE(f.walk(f.files), (QList<int>{a2, b, c}));
    }

    void filters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("parents");
        // Folders (package, parent): (1,0) (1,5) (2,0) (2,5) (1,6)
        QTest::newRow("single") << "package_id=1" << QList<int>{0, 5, 6};
        QTest::newRow("and") << "(package_id=1) and (parent_id=0)" << QList<int>{0};
        QTest::newRow("or") << "parent_id=5 or parent_id=6" << QList<int>{5, 5, 6};
        QTest::newRow("nested") << "(package_id=2) and ((parent_id=0)or(parent_id=5))"
                                << QList<int>{0, 5};
        QTest::newRow("and binds tighter than or")
            << "package_id=2 and parent_id=0 or parent_id=6" << QList<int>{0, 6};
        QTest::newRow("case-insensitive names and keywords")
            << "PACKAGE_ID=1 AND Parent_Id=5" << QList<int>{5};
        QTest::newRow("not equal") << "parent_id<>0" << QList<int>{5, 5, 6};
        // A negative number parses but matches no folder.
        QTest::newRow("negative number") << "parent_id=-2" << QList<int>{};
        // A blank filter lets every row through.
        QTest::newRow("blank") << "  " << QList<int>{0, 5, 0, 5, 6};
    }
    void filters() {
        QFETCH(QString, filter);
        QFETCH(QList<int>, parents);
        Fixture f;
        f.addFolder(1, 0, "a");
        f.addFolder(1, 5, "b");
        f.addFolder(2, 0, "c");
        f.addFolder(2, 5, "d");
        f.addFolder(1, 6, "e");
        f.folders.setFilter(filter);
        f.folders.setFiltered(true);
        QList<int> seen;
        for (f.folders.first(); !f.folders.eof(); f.folders.next())
            seen << f.folders.asInteger("parent_id");
        QCOMPARE(seen, parents);
        // recordCount counts only rows that pass the filter; switching it off shows all five
        // again.
        QCOMPARE(f.folders.recordCount(), parents.size());
        f.folders.setFiltered(false);
        QCOMPARE(f.folders.recordCount(), 5);
    }

    void malformedFiltersAreRefused_data() {
        QTest::addColumn<QString>("filter");
        QTest::newRow("unknown field") << "nosuch=1";
        QTest::newRow("missing value") << "package_id=";
        QTest::newRow("unbalanced") << "(package_id=1";
        QTest::newRow("dangling and") << "package_id=1 and";
        QTest::newRow("trailing text") << "package_id=1 2";
        QTest::newRow("injection attempt") << "package_id=1; drop";
    }
    void malformedFiltersAreRefused() {
        QFETCH(QString, filter);
        Fixture f;
        f.addFolder(1, 0, "a");
        f.folders.setFilter("package_id=1");
        // A filter that does not parse is refused and the previous filter stays in place.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f.folders.setFilter(filter));
        QCOMPARE(f.folders.filter(), QStringLiteral("package_id=1"));
    }

    void locateOnSeveralFields() {
        Fixture f;
        const int root = f.addFolder(1, 0, "Root");
        f.addFolder(2, 0, "Root");
        const int sub = f.addFolder(1, root, "Sub");
        QVERIFY(f.folders.locate("Package_id;DisplayName", {1, "Sub"}));
        QCOMPARE(f.folders.asInteger("id"), sub);
        // Package 2 holds only "Root", and the match on "sub" is case-sensitive unless the fourth
        // argument asks otherwise.
        QVERIFY(!f.folders.locate("Package_id;DisplayName", {2, "sub"}));
        QVERIFY(!f.folders.locate("Package_id;DisplayName", {1, "sub"}));
        QVERIFY(f.folders.locate("Package_id;DisplayName", {1, "sub"}, true));
        QCOMPARE(f.folders.asInteger("id"), sub);
        // Locate respects the filter.
        f.folders.setFilter("Package_id=2");
        f.folders.setFiltered(true);
        // Locate only finds rows that pass the filter: sub lies in package 1.
        QVERIFY(!f.folders.locate("id", sub));
        QVERIFY(f.folders.locate("DisplayName", "Root"));
        QCOMPARE(f.folders.asInteger("Package_id"), 2);
    }

    void locateThroughIndexesFindsFirstInWalkOrder() {
        Fixture f;
        for (int i = 0; i < 50; ++i)
            f.addFile(i % 5, QStringLiteral("f%1").arg(i));
        // File i gets id 1001+i and folder i%5, so "f17" lies in folder 2 with id 1018.
        QVERIFY(f.files.locate("file_name;folder_id", {"f17", 2}));
        QCOMPARE(f.files.asInteger("id"), 1018);
        QVERIFY(!f.files.locate("file_name;folder_id", {"f17", 3}));
        // Active order: folder then name, so folder 3's first name is "f13".
        QVERIFY(f.files.locate("folder_id", 3));
        QCOMPARE(f.files.asString("file_name"), QStringLiteral("f13"));
        // The text "1050" is converted to the integer id; that is file 49.
        QVERIFY(f.files.locate("ID", "1050"));
        QCOMPARE(f.files.asString("file_name"), QStringLiteral("f49"));
    }

    // Rows found through the leading field of an index are the rows a walk over every row
    // finds, in the same order: null names, names that share the key's start, other folders.
    void leadingIndexFieldFindsWhatAScanFinds() {
        Fixture f;
        QList<QList<int>> expected(4);
        for (int i = 0; i < 60; ++i) {
            // Folders cycle 0,3,2,1 by (i*7)%4; the first four files have a null name.
            const int folder = (i * 7) % 4;
            const int id = f.addFile(folder, i < 4 ? QString() : QStringLiteral("n%1").arg(i));
            // Ids are handed out in order, so each list is already in id order.
            expected[folder] << id;
        }
        f.files.setIndexName("ixID"); // the answer follows the active order: ids
        for (int folder = 0; folder < 4; ++folder) {
            QList<int> found;
            for (const TRowRef& r : f.files.rowsWhere("folder_id", folder))
                found << r.asInteger("id");
            QCOMPARE(found, expected[folder]);
            // A second located field that is not in the index is still checked.
            QCOMPARE(f.files.rowsWhere("folder_id;visible", {folder, true}).size(), std::size_t(0));
        }
        QVERIFY(f.files.rowsWhere("folder_id", 7).empty());
        QVERIFY(f.files.locate("folder_id", 2));
        QCOMPARE(f.files.asInteger("id"), expected[2].first());
    }

    // Reads through row handles leave the cursor, the filter and a pending edit alone, follow
    // the active index, and see stored values only.
    void readsWithoutTheCursor() {
        Fixture f;
        const int a = f.addFolder(1, 0, "a");
        const int b = f.addFolder(2, a, "b");
        const int c = f.addFolder(1, a, "c");
        const int x = f.addFile(c, "x.txt");
        const int w = f.addFile(a, "w.txt");
        f.folders.setFilter("Package_id=2");
        f.folders.setFiltered(true);
        // Puts the cursor on b, which the filter lets through.
        QVERIFY(f.folders.locate("id", b));

        // rowById ignores the filter: c lies in package 1.
        const TRowRef row = f.folders.rowById(c);
        QVERIFY(row);
        QCOMPARE(row.asString("displayname"), QString("c"));
        QCOMPARE(row.asInteger("Parent_id"), a);
        QCOMPARE(row.asBoolean("ReadOnly"), false);
        QVERIFY(!f.folders.rowById(9999));
        QList<int> children;
        for (const TRowRef& r : f.folders.rowsWhere("Parent_id", a))
            children << r.asInteger("id");
        // rowsWhere ignores the filter as well and returns rows in the active index's order.
        QCOMPARE(children, QList<int>({b, c}));
        QCOMPARE(f.folders.rowsWhere("Package_id;Parent_id", {1, a}).size(), std::size_t(1));
        QCOMPARE(f.folders.rows().size(), std::size_t(3));
        // None of the reads above moved the cursor.
        QCOMPARE(f.folders.asInteger("id"), b); // the cursor stayed

        // The files walk by folder and name: w (folder a) before x (folder c).
        QList<int> files;
        for (const TRowRef& r : f.files.rows())
            files << r.asInteger("id");
        QCOMPARE(files, QList<int>({w, x}));
        // Lookup fields can be read through a row handle too.
        QCOMPARE(f.files.rowById(x).asInteger("lk_package_id"), 1);
        // Any index's order (or the order of appending) without switching the active index.
        auto ids = [](const std::vector<TRowRef>& rows) {
            QList<int> out;
            for (const TRowRef& r : rows)
                out << r.asInteger("id");
            return out;
        };
        // An empty index name gives the order of appending: x was added before w.
        QCOMPARE(ids(f.files.rowsInOrder(QString())), QList<int>({x, w}));
        // Index names are matched without regard to case, and the active index stays as it was.
        QCOMPARE(ids(f.files.rowsInOrder("IXFOLDERNAME")), QList<int>({w, x}));
        QCOMPARE(ids(f.folders.rowsInOrder(QString())), QList<int>({a, b, c}));
        QCOMPARE(f.files.indexName(), QString("ixFolderName"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f.files.rowsInOrder("nosuchindex"));

        f.folders.edit();
        f.folders.setValue("DisplayName", "edited");
        // A row handle sees the stored "b", not the pending "edited".
        QCOMPARE(f.folders.rowById(b).asString("DisplayName"), QString("b"));
        f.folders.cancel();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, row.value("nosuchfield"));
        // More fields than values in the located list is refused.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 f.folders.rowsWhere("Parent_id;id", QVariantList{a}));
    }

    // Rows loaded in bulk end up in every index exactly as rows posted one by one, are found by
    // id and walk as before; a duplicate key among them is refused as a whole.
    void bulkInsertMatchesOneByOne() {
        Fixture one;
        Fixture bulk;
        bulk.files.beginBulkInsert();
        for (int i = 0; i < 300; ++i) {
            // Names repeat every 101 rows and every third gets an "x"; the appended i keeps each
            // key unique.
            const QString name = QStringLiteral("n%1").arg((i * 37) % 101) + (i % 3 ? "" : "x");
            const int folder = (i * 13) % 7;
            one.addFile(folder, name + QString::number(i));
            bulk.addFile(folder, name + QString::number(i));
        }
        // Rows without a folder or without a name sort first among their equals.
        for (Fixture* f : {&one, &bulk}) {
            for (int i = 0; i < 5; ++i) {
                f->files.append();
                f->files.setValue("file_name", QStringLiteral("loose%1").arg((i * 3) % 5));
                f->files.post();
                f->files.append();
                f->files.setValue("folder_id", (i * 4) % 7);
                f->files.post();
            }
        }
        // Rows posted since beginBulkInsert enter the indexes here, checked together.
        bulk.files.endBulkInsert();
        auto ids = [](const std::vector<TRowRef>& rows) {
            QList<int> out;
            for (const TRowRef& r : rows)
                out << r.asInteger("id");
            return out;
        };
        for (const QString& index :
             {QString(), QStringLiteral("ixFolderName"), QStringLiteral("ixID")})
            QCOMPARE(ids(bulk.files.rowsInOrder(index)), ids(one.files.rowsInOrder(index)));
        // 300 rows plus the 10 loose ones.
        QCOMPARE(bulk.files.recordCount(), 310);
        QCOMPARE(bulk.walk(bulk.files), one.walk(one.files));
        // Both fixtures count ids the same way, so 1150 is the same file in each.
        QCOMPARE(bulk.files.rowById(1150).asString("file_name"),
                 one.files.rowById(1150).asString("file_name"));
        QCOMPARE(ids(bulk.files.rowsWhere("folder_id", 3)),
                 ids(one.files.rowsWhere("folder_id", 3)));
        // After the bulk, rows go in one by one and are checked at once.
        bulk.files.append();
        bulk.files.setValue("folder_id", 0);
        // File 1001 lies in folder 0, so this key repeats it and post refuses it at once.
        bulk.files.setValue("file_name", bulk.files.rowById(1001).asString("file_name"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, bulk.files.post());
        bulk.files.cancel();

        Fixture dup;
        dup.files.beginBulkInsert();
        dup.addFile(1, "a");
        dup.addFile(2, "a");
        // The third file repeats (1,"a"), so endBulkInsert refuses the whole batch.
        dup.addFile(1, "a");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dup.files.endBulkInsert());
        QCOMPARE(dup.files.recordCount(), 0);
        QVERIFY(dup.files.rows().empty());
        QVERIFY(!dup.files.rowById(1001));
        // The refused batch used ids 1001 to 1003, so the next file gets 1004.
        QCOMPARE(dup.addFile(1, "a"), 1004); // usable again, ids not reused

        // A table with rows takes no bulk: each row is checked when posted.
        dup.files.beginBulkInsert();
        dup.files.append();
        dup.files.setValue("folder_id", 1);
        dup.files.setValue("file_name", "a");
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dup.files.post());
        dup.files.cancel();
        // Ends the bulk with nothing pending, leaving the single row.
        dup.files.endBulkInsert();
        QCOMPARE(dup.files.recordCount(), 1);

        // Rows left pending when loading stops half way are freed with the table (ASan).
        Fixture cut;
        cut.files.beginBulkInsert();
        cut.addFile(1, "a");
    }

    void lookupFieldFollowsItsTable() {
        Fixture f;
        const int folder = f.addFolder(7, 0, "x");
        f.addFile(folder, "a");
        // The lookup finds folder_id's folder and reads its Package_id, here 7.
        QCOMPARE(f.files.asInteger("lk_package_id"), 7);
        QVERIFY(f.folders.locate("id", folder));
        f.folders.edit();
        f.folders.setValue("Package_id", 8);
        f.folders.post();
        // Changing the folder's Package_id shows in the file's lookup at once.
        QCOMPARE(f.files.asInteger("lk_package_id"), 8);
        f.files.edit();
        // A lookup field cannot be written.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f.files.setValue("lk_package_id", 1));
        f.files.setValue("folder_id", 999);
        // A folder_id with no matching folder makes the lookup null.
        QVERIFY(f.files.isNull("lk_package_id"));
    }

    void deleteMovesToNextRowThenPrevious() {
        Fixture f;
        const int a = f.addFolder(1, 0, "a");
        const int b = f.addFolder(1, 0, "b");
        const int c = f.addFolder(1, 0, "c");
        QVERIFY(f.folders.locate("id", b));
        f.folders.deleteRow();
        // Deleting moves the cursor to the next row in the walk; with no next row it moves back to
        // the previous one.
        QCOMPARE(f.folders.asInteger("id"), c);
        f.folders.deleteRow();
        QCOMPARE(f.folders.asInteger("id"), a);
        f.folders.deleteRow();
        QVERIFY(f.folders.eof());
        // Deleting in an empty table throws.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f.folders.deleteRow());
    }

    void hooksAndStateRules() {
        Fixture f;
        int posts = 0;
        int deletes = 0;
        f.folders.afterPost = [&](TMemTable&) { ++posts; };
        f.folders.afterDelete = [&](TMemTable&) { ++deletes; };
        // setValue outside append or edit throws.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f.folders.setValue("DisplayName", "x"));
        f.addFolder(1, 0, "a");
        f.folders.append();
        f.folders.cancel();
        // A cancelled append does not run afterPost.
        QCOMPARE(posts, 1);
        f.folders.edit();
        f.folders.setValue("DisplayName", "b");
        f.folders.first(); // walking posts the pending edit
        QCOMPARE(posts, 2);
        QCOMPARE(f.folders.asString("DisplayName"), QStringLiteral("b"));
        f.folders.deleteRow();
        QCOMPARE(deletes, 1);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, f.folders.value("nosuch"));
        f.folders.append();
        // Text that is not a number is refused for an integer field with EConvertError.
        QVERIFY_THROWS_EXCEPTION(EConvertError, f.folders.setValue("Parent_id", "abc"));
        // "1" is taken as true for a boolean field.
        f.folders.setValue("ReadOnly", "1");
        QCOMPARE(f.folders.asBoolean("ReadOnly"), true);
    }

    void emptyTableKeepsDefinitions() {
        Fixture f;
        f.addFile(1, "a");
        // Removes the rows but keeps fields, indexes and the active index.
        f.files.emptyTable();
        QCOMPARE(f.files.recordCount(), 0);
        QVERIFY(f.files.eof());
        QCOMPARE(f.files.indexName(), QStringLiteral("ixFolderName"));
        // The unique index no longer sees the removed row, so the same key is accepted again.
        f.addFile(1, "a");
        QCOMPARE(f.files.recordCount(), 1);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application object; these tests need no widgets.
QTEST_GUILESS_MAIN(TstMemTable)
#include "tst_memtable.moc"
