// The optional item list handed to the setup component's settings dialog: one line per optional
// row with its caption, type and package of every kind of object.

#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/optionallist.h"
#include "project/projectview.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The package path as the tree gives it: captions from the top package down, each followed
// by "\".
class TPackagePaths : public TProjectView {
public:
    // Keeps a reference to the setup data, which must outlive this view.
    explicit TPackagePaths(TSetupData& data) : m_data(data) {}
    // The tree hooks do nothing; only packagePath is needed for the optional list.
    void rebuildTree() override {}
    void refreshSelection() override {}
    // Walks up the ParentId chain and prepends each caption with "\": package 2 gives "Docs\", its
    // parent 1 gives "Main\Docs\", and parent 0 stops. An unknown id returns an empty string, and
    // the guard stops after 10 levels.
    QString packagePath(int packageId) const override {
        QString path;
        TMemTable* p = m_data.Packages();
        for (int id = packageId, guard = 0; id != 0 && guard < 10; ++guard) {
            if (!p->locate(TableField::Id, id))
                return {};
            path.prepend(p->asString(TableField::Name) + QLatin1Char('\\'));
            id = p->asInteger(TableField::ParentId);
        }
        return path;
    }

private:
    TSetupData& m_data;
};

// Appends a row, sets each field named by a key (in QVariantMap key order), then posts the row to
// the table.
void addRow(TMemTable* table, const QVariantMap& values) {
    table->append();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        table->setValue(it.key(), it.value());
    table->post();
}

} // namespace

class TestOptionalList : public QObject {
    Q_OBJECT

private:
    // m_view refers to the data inside m_dm, so cleanup detaches the view and destroys it before
    // the module.
    std::unique_ptr<TdmMain> m_dm;
    std::unique_ptr<TPackagePaths> m_view;
    TSetupData& data() { return m_dm->SetupData(); }

    // An optional row refers to the object id; ObjectType picks the table to look in, for example
    // 9 packages, 11 files and 12 shortcuts in the rows below.
    void addOptional(int id, int objectType) {
        addRow(data().Optionals(), {{"id", id}, {"ObjectType", objectType}});
    }

private slots:
    // A fresh module for each test function, so rows added by one test are gone in the next.
    void init() {
        m_dm = std::make_unique<TdmMain>();
        m_view = std::make_unique<TPackagePaths>(data());
        data().SetView(m_view.get());
        TSetupData& d = data();
        addRow(d.Packages(), {{"id", 1}, {"parent_id", 0}, {"name", "Main"}});
        addRow(d.Packages(), {{"id", 2}, {"parent_id", 1}, {"name", "Docs"}});
        // Folder captions use DisplayName rather than Name, giving "App\bin" for folder 102.
        addRow(d.Folders(), {{"id", 101},
                             {"Package_id", 2},
                             {"Parent_id", 0},
                             {"Name", "<INSTALL>"},
                             {"DisplayName", "App"}});
        addRow(d.Folders(), {{"id", 102},
                             {"Package_id", 2},
                             {"Parent_id", 101},
                             {"Name", "bin"},
                             {"DisplayName", "bin"}});
        // A file's caption is its full file_name, and its package comes from its folder: file 201
        // in folder 102 reports package 2.
        addRow(d.Files(), {{"id", 201}, {"folder_id", 102}, {"file_name", "C:\\src\\app.exe"}});
        addRow(d.Files(), {{"id", 202}, {"folder_id", 101}, {"file_name", "C:\\src\\tool.exe"}});
        // The shortcut's caption is its folder's path plus its DisplayName, and its package comes
        // from that folder.
        addRow(d.ShortCuts(),
               {{"id", 301}, {"folder_id", 102}, {"target_id", 201}, {"DisplayName", "Start App"}});
        // The registry caption joins key names from the root down, giving
        // "HKEY_LOCAL_MACHINE\SOFTWARE\Acme" for key 403.
        addRow(d.RegistryKeys(), {{"id", 401},
                                  {"package_id", 1},
                                  {"parent_id", 0},
                                  {"name", "HKEY_LOCAL_MACHINE"},
                                  {"isRoot", true}});
        addRow(d.RegistryKeys(),
               {{"id", 402}, {"package_id", 1}, {"parent_id", 401}, {"name", "SOFTWARE"}});
        addRow(d.RegistryKeys(),
               {{"id", 403}, {"package_id", 1}, {"parent_id", 402}, {"name", "Acme"}});
        // A command's caption is its execute-type text, its file-action text, then its target's
        // bare file name; these texts match executeType(0) and fileActionType(1) of TNamedLists.
        addRow(d.Commands(), {{"id", 501},
                              {"package_id", 2},
                              {"target_id", 202},
                              {"type", 1},
                              {"ExecuteType", 0},
                              {"sequence", 1}});
        // ExecuteType 2 gives this command the extra IsFinishCommand=Y field.
        addRow(d.Commands(), {{"id", 502},
                              {"package_id", 1},
                              {"target_id", 202},
                              {"type", 0},
                              {"ExecuteType", 2},
                              {"sequence", 1}});
        addRow(d.FileTypes(),
               {{"id", 601}, {"package_id", 2}, {"file_ext", ".acme"}, {"type_name", "Acme"}});
        // The runtime's caption is the runtimeName text for its type, here index 2.
        addRow(d.RunTimes(), {{"id", 701}, {"package_id", 1}, {"type", 2}});
        addRow(d.SQLDBs(), {{"id", 801}, {"package_id", 2}, {"name", "orders"}});
        addRow(d.MTSApplications(), {{"id", 901}, {"package_id", 1}, {"Name", "Billing"}});
    }
    void cleanup() {
        data().SetView(nullptr);
        m_view.reset();
        m_dm.reset();
    }

    void oneLinePerKind_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("objectType");
        QTest::addColumn<QString>("line");
        const auto row = [](const char* name, int id, int type, const char* line) {
            QTest::newRow(name) << id << type << QString::fromUtf8(line);
        };
        // Fields inside one line are separated by the literal "#13#10", and only real line breaks
        // end lines; a package line has no package_id field.
        row("package", 2, 9, "ID=2#13#10Caption=Main\\Docs\\#13#10Type=可选包");
        row("folder", 102, 10, "ID=102#13#10Caption=App\\bin#13#10Type=文件夹#13#10package_id=2");
        row("file", 201, 11,
            "ID=201#13#10Caption=C:\\src\\app.exe#13#10Type=文件#13#10package_id=2");
        row("shortcut", 301, 12,
            "ID=301#13#10Caption=App\\bin\\Start App#13#10Type=快捷方式#13#10package_id=2");
        row("registry key", 403, 13,
            "ID=403#13#10Caption=HKEY_LOCAL_MACHINE\\SOFTWARE\\Acme#13#10Type=注册表"
            "#13#10package_id=1");
        row("command", 501, 15,
            "ID=501#13#10Caption=复制完文件后执行 执行 tool.exe#13#10Type=操作#13#10package_id=2");
        row("command after installation", 502, 15,
            "ID=502#13#10Caption=安装完成后执行 打开 tool.exe#13#10Type=操作#13#10package_id=1"
            "#13#10IsFinishCommand=Y");
        row("file type", 601, 16,
            "ID=601#13#10Caption=Acme(.acme)#13#10Type=文件类型#13#10package_id=2");
        row("runtime", 701, 17,
            "ID=701#13#10Caption=微软数据访问组件(ADO)#13#10Type=运行库#13#10package_id=1");
        row("database", 801, 18, "ID=801#13#10Caption=orders#13#10Type=数据库#13#10package_id=2");
        row("COM+ application", 901, 19,
            "ID=901#13#10Caption=Billing#13#10Type=应用程序#13#10package_id=1");
        // An object that cannot be found gives only its ID and an empty Caption. Id 201 exists
        // among files but not among shortcuts, and type 14 has no list entry.
        row("missing file row", 999, 11, "ID=999#13#10Caption=");
        row("id of another table", 201, 12, "ID=201#13#10Caption=");
        row("kind without a list entry", 403, 14, "ID=403#13#10Caption=");
    }
    void oneLinePerKind() {
        QFETCH(int, id);
        QFETCH(int, objectType);
        QFETCH(QString, line);
        addOptional(id, objectType);
        QCOMPARE(GetOptionalList(data()), line + QStringLiteral("\r\n"));
    }

    // Lines follow the Optionals table order, not id or type. Four rows end in "\r\n", so
    // splitting gives five parts, the last one empty.
    void rowsInTableOrderEachEndedByALineBreak() {
        addOptional(601, 16);
        addOptional(2, 9);
        addOptional(201, 11);
        addOptional(999, 11);
        // Filters left on by the tree hide nothing.
        data().Optionals()->setFilter(QStringLiteral("ObjectType=9"));
        data().Optionals()->setFiltered(true);
        // Both filters would hide rows if honoured, but every row is still listed.
        data().Files()->setFilter(QStringLiteral("folder_id=101"));
        data().Files()->setFiltered(true);
        const QStringList lines = GetOptionalList(data()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines[0].startsWith(QStringLiteral("ID=601#13#10Caption=Acme(.acme)#13#10")));
        QVERIFY(lines[1].startsWith(QStringLiteral("ID=2#13#10Caption=Main\\Docs\\#13#10")));
        QVERIFY(lines[2].startsWith(QStringLiteral("ID=201#13#10Caption=C:\\src\\app.exe#13#10")));
        QCOMPARE(lines[3], QStringLiteral("ID=999#13#10Caption="));
        QCOMPARE(lines[4], QString());
    }

    void typeTextsFollowTheLanguage() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Test.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The otFile entry replaces the Type text for files once the dictionary is loaded into the
        // setup data.
        f.write("\xEF\xBB\xBF[DisplayName]=Test\r\n[FontName]=Sans\r\n[FontCharset]=0\r\n"
                "[FontSize]=9\r\n[LanguageID]=1033\r\notFile=File\r\n");
        f.close();
        data().LoadDictionary(file);
        addOptional(201, 11);
        QCOMPARE(GetOptionalList(data()),
                 QStringLiteral("ID=201#13#10Caption=C:\\src\\app.exe#13#10Type=File"
                                "#13#10package_id=2\r\n"));
    }

    // With no optional rows, the result is an empty string rather than a lone line break.
    void noRowsNoText() { QCOMPARE(GetOptionalList(data()), QString()); }
};

QTEST_GUILESS_MAIN(TestOptionalList)
#include "tst_optionallist.moc"
