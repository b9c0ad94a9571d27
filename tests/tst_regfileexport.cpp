// A real .reg file: a key holding every value kind is made in a Wine prefix with Wine's own
// "reg add", exported with its "regedit /E" (version 5.00, UTF-16LE), then imported into a blank
// project and compared value by value; the kinds a project cannot hold are listed.
#include "installfixture.h"
#include "project/regfileimport.h"
#include "project/registryrules.h"
#include "registrytestutil.h"
#include "rulesfixture.h"

#include <QtTest>

namespace {

// Every test in this file shares this one prefix; initTestCase resets it before adding values.
const InstallTest::TWinePrefix kPrefix(QStringLiteral("wineprefix-regedit"));
// Written with the full root name, as the export and the imported project show it. The values
// themselves are added with the HKCU short form.
const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Vexor Export");

} // namespace

class TstRegFileExport : public QObject {
    Q_OBJECT

    QString m_export;

    // Runs "reg add" in the prefix (UTF-8 arguments); its exit code.
    int regAdd(const QString& key, const QStringList& arguments) {
        QProcess p;
        QProcessEnvironment env = kPrefix.Environment();
        env.insert("LC_ALL", "C.UTF-8");
        p.setProcessEnvironment(env);
        // /f makes reg add overwrite without prompting.
        p.start(wine(), QStringList{"reg", "add", key} + arguments + QStringList{"/f"});
        if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit)
            return -1;
        return p.exitCode();
    }

private slots:
    void initTestCase() {
        // Without wine, every test is skipped here, before the prefix is touched.
        if (wine().isEmpty())
            QSKIP("wine is not installed");
        kPrefix.Reset();
        const QString key = "HKCU\\Software\\Vexor Export";
        // Each row is one reg add argument list. /ve sets the key's default value. The last three
        // kinds are the ones the import is expected to skip.
        const QList<QStringList> values = {
            {"/ve", "/d", "default text"},
            {"/v", "Text", "/t", "REG_SZ", "/d", "C:\\Program Files\\App\\"},
            {"/v", "Quoted", "/t", "REG_SZ", "/d", "say \"hi\""},
            {"/v", QString::fromUtf8("名称"), "/t", "REG_SZ", "/d", QString::fromUtf8("数据")},
            {"/v", "Expand", "/t", "REG_EXPAND_SZ", "/d", "%SystemRoot%\\x"},
            {"/v", "Count", "/t", "REG_DWORD", "/d", "16"},
            {"/v", "All bits", "/t", "REG_DWORD", "/d", "4294967295"},
            {"/v", "Blob", "/t", "REG_BINARY", "/d", "00ff10ab"},
            {"/v", "Long blob", "/t", "REG_BINARY", "/d", QString(120, 'c') + "01"},
            {"/v", "Empty blob", "/t", "REG_BINARY"},
            {"/v", "Lines", "/t", "REG_MULTI_SZ", "/d", "a\\0b"},
            {"/v", "Wide", "/t", "REG_QWORD", "/d", "0x1122334455667788"},
            {"/v", "Nothing", "/t", "REG_NONE"},
        };
        for (const QStringList& value : values)
            QVERIFY2(regAdd(key, value) == 0, qPrintable(value.join(' ')));
        QVERIFY(regAdd(key + "\\Sub", {"/v", "Inner", "/t", "REG_DWORD", "/d", "7"}) == 0);

        m_export = kPrefix.Path() + "/export.reg";
        // The export path is passed as a Windows path on the Z: drive, which Wine maps to the host
        // root.
        QCOMPARE(kPrefix.Run({"regedit", "/E", "Z:" + QDir::toNativeSeparators(m_export), kKey}),
                 0);
        kPrefix.Wait();
        QVERIFY(QFileInfo(m_export).isFile());
    }

    void theExportIsVersion5InUtf16() {
        const QByteArray bytes = InstallTest::contentOf(m_export);
        // FF FE is the UTF-16LE byte order mark.
        QVERIFY(bytes.startsWith("\xFF\xFE"));
        QVERIFY(TRegFileImport::decode(bytes).startsWith("Windows Registry Editor Version 5.00"));
    }

    void importsEveryValueItCanHold() {
        RulesFixture::Project p;
        TRegistryRules rules(p.d);
        TRegFileImport import(rules, 1);
        import.importFile(m_export);
        const QString k = kKey;
        // The dump lists one line per key and per value. The DWORD 4294967295 comes back as -1,
        // its 32-bit pattern read as signed. The Sub key and its value follow the parent's values.
        QCOMPARE(RegistryTest::dump(p.d),
                 (QStringList{"HKEY_CURRENT_USER\\Software", k, k + "|(Default)|5|default text",
                              k + "|All bits|4|-1", k + "|Blob|6|00ff10ab", k + "|Count|4|16",
                              k + "|Empty blob|6|", k + "|Expand|7|%SystemRoot%\\x",
                              k + "|Long blob|6|" + QString(120, 'c') + "01",
                              k + "|Quoted|5|say \"hi\"", k + "|Text|5|C:\\Program Files\\App\\",
                              k + QString::fromUtf8("|名称|5|数据"), k + "\\Sub",
                              k + "\\Sub|Inner|4|7"}));
        QStringList skipped;
        for (const TRegFileSkipped& s : import.result().skipped)
            skipped << s.name + " " + s.form;
        // Multi-string, none and QWORD values are each reported with the hex(N) form they have in
        // the .reg file.
        QCOMPARE(skipped, (QStringList{"Lines hex(7)", "Nothing hex(0)", "Wide hex(b)"}));
    }

    // The prefix is only waited on if wine exists, since initTestCase skipped everything
    // otherwise.
    void cleanupTestCase() {
        if (!wine().isEmpty())
            kPrefix.Wait();
    }
};

QTEST_GUILESS_MAIN(TstRegFileExport)
#include "tst_regfileexport.moc"
