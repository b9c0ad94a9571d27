// Setup component service: descriptors, listing, the process protocol against small script
// servers, and the component list of the document.
#include "base/errors.h"
#include "build/setupcomponentlist.h"
#include "platform/setupcomponent.h"
#include "project/dmmain.h"
#include "project/memtable.h"
#include "project/setupdata.h"
#include "project/tablefields.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// QVERIFY and QCOMPARE return from the function they are in, so this helper returns void and a
// failure ends only the helper, not the calling test. The parent folders are created first, so
// descriptors can be written into SetupComponents folders that do not exist yet.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(content), content.size());
}

// An executable shell script standing in for a component's server program.
QString writeServer(const QString& path, const QByteArray& body) {
    // The body runs under /bin/sh through the shebang line. Owner read, write and execute
    // permissions make the file startable as a program. The path is returned so script() can pass
    // it straight in as the server.
    writeFile(path, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Writes <className>.ini with CRLF line ends and a single [Component] section. SetupFile and
// Server are written as given, so relative values resolve against the descriptor's own folder.
void writeDescriptor(const QString& folder, const QString& className, const QString& setupFile,
                     const QString& server) {
    writeFile(folder + '/' + className + ".ini",
              ("[Component]\r\nSetupFile=" + setupFile + "\r\nServer=" + server + "\r\n").toUtf8());
}

// Only EVexorError is caught; any other exception leaves the test. When the call does not throw,
// the sentinel text makes the comparison fail and show that no error was raised.
QString errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const EVexorError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

// XDG_DATA_HOME is pointed at m_xdg for the whole run, so the user descriptor folder and every
// file written there stay inside a temporary directory.
class TestSetupComponent : public QObject {
    Q_OBJECT

    QTemporaryDir m_xdg;
    // This path is the second entry the test expects SetupComponents::Folders to return. It is
    // derived from the redirected XDG data home.
    QString userFolder() const { return m_xdg.path() + "/vexor/SetupComponents"; }

    // The Setup.exe path is never created; only the server script exists. The class name
    // Test.Component is the one that appears in the expected error messages below.
    TSetupComponent script(const QTemporaryDir& dir, const QByteArray& body) {
        return TSetupComponent({QStringLiteral("Test.Component"), dir.filePath("Setup.exe"),
                                writeServer(dir.filePath("server"), body)});
    }

private slots:
    // The variable must be set before any test resolves the user data folder.
    void initTestCase() {
        QVERIFY(m_xdg.isValid());
        qputenv("XDG_DATA_HOME", m_xdg.path().toLocal8Bit());
    }

    // Runs before every test and deletes the vexor folder under the data home, so descriptors
    // written by one test cannot show up in another test's listing.
    void init() { QDir(m_xdg.path() + "/vexor").removeRecursively(); }

    // Program folder first, user data folder second. Listing uses this order, so when two names
    // clash the program folder's copy is the one that is kept.
    void foldersAreProgramThenUserData() {
        QCOMPARE(SetupComponents::Folders("/opt/vexor"),
                 QStringList({"/opt/vexor/SetupComponents", userFolder()}));
    }

    // Listing drops names that differ only in case: the program folder's "A.first" is kept and the
    // user folder's "a.first" is dropped. The result is sorted without regard to case, so
    // "b.Second" comes before "B.user". Find matches case exactly across both folders, so the
    // dropped "a.first" can still be found, and "A.First" matches nothing. A descriptor without a
    // Server key, and a file that is not .ini, are left out.
    void listsBothFoldersInCaseInsensitiveOrder() {
        QTemporaryDir program;
        const QString mine = program.filePath("SetupComponents");
        writeDescriptor(mine, "b.Second", "s", "p");
        writeDescriptor(mine, "c", "s", "p");
        writeDescriptor(mine, "A.first", "s", "p");
        writeDescriptor(userFolder(), "B.user", "s", "p");
        writeDescriptor(userFolder(), "a.first", "s2", "p2"); // same name ignoring case: hidden
        writeFile(userFolder() + "/NoServer.ini", "[Component]\nSetupFile=s\n");
        writeFile(userFolder() + "/readme.txt", "not a descriptor");

        QStringList names;
        for (const auto& info : SetupComponents::List(program.path()))
            names << info.className;
        QCOMPARE(names, QStringList({"A.first", "b.Second", "B.user", "c"}));

        const auto user = SetupComponents::Find(program.path(), "a.first");
        QVERIFY(user.has_value());
        QCOMPARE(user->server, userFolder() + "/p2");
        QCOMPARE(SetupComponents::Find(program.path(), "A.first")->server, mine + "/p");
        QVERIFY(!SetupComponents::Find(program.path(), "A.First").has_value());
        QVERIFY(!SetupComponents::Find(program.path(), "NoServer").has_value());
    }

    // An empty expected setupFile means ReadDescriptor must return no value. The "bom" row checks
    // several things: the byte order mark is skipped, section and key names match in any case,
    // blanks around the section name and the values are trimmed, lines starting with ; or # are
    // skipped, and the first Server key wins. Keys found outside [Component], or an empty Server,
    // make the descriptor invalid.
    void descriptorContent_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("setupFile"); // relative to the descriptor's folder; "" = none
        QTest::addColumn<QString>("server");

        QTest::newRow("relative") << QByteArray("[Component]\nSetupFile=rt/Setup.exe\n"
                                                "Server=bin/server\n")
                                  << "rt/Setup.exe"
                                  << "bin/server";
        QTest::newRow("parent folder") << QByteArray("[Component]\r\nSetupFile=../x/./Setup.exe\r\n"
                                                     "Server=../x/server\r\n")
                                       << "../x/Setup.exe"
                                       << "../x/server";
        QTest::newRow("absolute") << QByteArray("[Component]\nSetupFile=/opt/c/Setup.exe\n"
                                                "Server=/opt/c/srv\n")
                                  << "/opt/c/Setup.exe"
                                  << "/opt/c/srv";
        QTest::newRow("bom, case, blanks, comments")
            << QByteArray("\xEF\xBB\xBF; comment\n[ component ]\n  setupfile = a b.exe  \n"
                          "# other\nSERVER=srv\nServer=ignored\n")
            << "a b.exe"
            << "srv";
        QTest::newRow("other section")
            << QByteArray("[Other]\nSetupFile=a\nServer=b\n[Component]\n") << ""
            << "";
        QTest::newRow("empty server") << QByteArray("[Component]\nSetupFile=a\nServer=\n") << ""
                                      << "";
        QTest::newRow("utf-8 names") << QByteArray("[Component]\nSetupFile=安装.exe\nServer=服务\n")
                                     << QString::fromUtf8("安装.exe") << QString::fromUtf8("服务");
    }

    // The class name is the file name minus only its final ".ini", so "My.Comp.ini" gives
    // "My.Comp". Expected paths are resolved against the descriptor folder and cleaned, which
    // turns "../x/./Setup.exe" into the parent's x/Setup.exe.
    void descriptorContent() {
        QFETCH(QByteArray, content);
        QFETCH(QString, setupFile);
        QFETCH(QString, server);
        QTemporaryDir dir;
        const QString folder = dir.filePath("a/SetupComponents");
        writeFile(folder + "/My.Comp.ini", content);

        const auto info = SetupComponents::ReadDescriptor(folder + "/My.Comp.ini");
        QCOMPARE(info.has_value(), !setupFile.isEmpty());
        if (!info)
            return;
        const QDir base(folder);
        QCOMPARE(info->className, QStringLiteral("My.Comp"));
        QCOMPARE(info->setupFile, QDir::cleanPath(base.absoluteFilePath(setupFile)));
        QCOMPARE(info->server, QDir::cleanPath(base.absoluteFilePath(server)));
    }

    // The server receives "init --language 2052" as separate arguments and the settings on its
    // input. Its output then replaces the in/out settings string. The text contains $(x),
    // backquotes, ';', CRLF and non-ASCII characters, and it must come back byte for byte.
    void argumentsAndTextsCrossUnchanged() {
        // The server echoes its arguments (one a line) and then its input.
        QTemporaryDir dir;
        TSetupComponent c = script(dir, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done; cat");
        QString settings = QString::fromUtf8("Title=安装 $(x) `y`\r\nA=1;2\r\n");
        c.Init(settings, 2052);
        QCOMPARE(settings,
                 QString::fromUtf8("init\n--language\n2052\nTitle=安装 $(x) `y`\r\nA=1;2\r\n"));
    }

    // The printf escapes inside the body produce the real line ends. The "two" row shows that only
    // one trailing LF or CRLF is stripped.
    void captionDropsOneLineEnd_data() {
        QTest::addColumn<QByteArray>("printed");
        QTest::addColumn<QString>("caption");
        QTest::newRow("lf") << QByteArray("Setup\\n") << "Setup";
        QTest::newRow("crlf") << QByteArray("Setup\\r\\n") << "Setup";
        QTest::newRow("none") << QByteArray("Setup") << "Setup";
        QTest::newRow("two") << QByteArray("Setup\\n\\n") << "Setup\n";
    }

    void captionDropsOneLineEnd() {
        QFETCH(QByteArray, printed);
        QFETCH(QString, caption);
        QTemporaryDir dir;
        // The printed value is pasted inside single quotes, so the escape sequences in the data
        // reach printf unchanged.
        TSetupComponent c = script(dir, "printf '" + printed + "'");
        QCOMPARE(c.GetCaption(1033), caption);
    }

    // The script exits with 9 unless its arguments are exactly "execute --language 1033 --objects"
    // followed by a file. It then echoes that file name and the file's content. The file must no
    // longer exist once Execute returns, which shows Execute removes it. The literal "#13#10" text
    // and the real CRLFs in the objects must arrive unchanged.
    void executeHandsOverTheObjectListAndRemovesIt() {
        // Prints the --objects file name on the first line, then the file's content.
        QTemporaryDir dir;
        TSetupComponent c =
            script(dir, "test \"$1 $2 $3 $4\" = 'execute --language 1033 --objects' "
                        "|| exit 9; printf '%s\\n' \"$5\"; cat \"$5\"");
        const QString objects = QString::fromUtf8("ID=3#13#10Caption=文档#13#10Type=可选包\r\n"
                                                  "ID=4#13#10Caption=\r\n");
        // The initial value is discarded; after the call the settings hold only the server's
        // output.
        QString settings = "ignored";
        c.Execute(settings, objects, 1033);
        const qsizetype lf = settings.indexOf('\n');
        QVERIFY(lf > 0);
        const QString file = settings.left(lf);
        QCOMPARE(settings.mid(lf + 1), objects);
        QVERIFY(!file.isEmpty());
        QVERIFY(!QFile::exists(file));
    }

    // In the first row the server writes the requested file and prints nothing, so the output path
    // stays as it was. In the second row it writes elsewhere and prints that path, and Compile
    // adopts the printed path without its line end.
    void compileOutputPath_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("moved");
        QTest::newRow("writes the given path")
            << QByteArray("test \"$1 $2 $3 $4\" = 'compile --language 2052 --output' || exit 9; "
                          "cat > \"$5\"")
            << false;
        QTest::newRow("names another path")
            << QByteArray("cat > \"$5.moved\"; printf '%s\\n' \"$5.moved\"") << true;
    }

    // The settings go to the server's input and end up in the output file. The absence of file x
    // shows that the $(touch x) inside the path was never run by a shell.
    void compileOutputPath() {
        QFETCH(QByteArray, body);
        QFETCH(bool, moved);
        QTemporaryDir dir;
        TSetupComponent c = script(dir, body);
        // Characters a shell would act on reach the server as they are.
        const QString requested = dir.filePath("out $(touch x) 'q'; b.bin");
        QString output = requested;
        c.Compile(QString::fromUtf8("Key=值\r\n"), output, 2052);
        QCOMPARE(output, moved ? requested + ".moved" : requested);
        QFile f(output);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QString::fromUtf8("Key=值\r\n").toUtf8());
        QVERIFY(!QFile::exists(dir.filePath("x")));
    }

    // A zero exit status is not enough: no file at the requested path is an error naming the
    // component and that path. The output argument stays untouched.
    void compileWithoutOutputFileFails() {
        QTemporaryDir dir;
        TSetupComponent c = script(dir, "exit 0");
        QString output = dir.filePath("never");
        QCOMPARE(errorOf([&] { c.Compile("A=1", output, 2052); }),
                 QString::fromUtf8("安装组件 Test.Component 没有生成文件 ") +
                     dir.filePath("never"));
        QCOMPARE(output, dir.filePath("never"));
    }

    // On failure, stderr becomes the message, trimmed only at its ends, and "partial" on stdout is
    // ignored. With no stderr, the message names the operation and the exit code. A signal gives a
    // separate abnormal-end message, followed by CRLF and the stderr text.
    void failures_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("stderr is the message")
            << QByteArray("printf '  设置无效\\n第二行 \\n' >&2; echo partial; exit 3")
            << QString::fromUtf8("设置无效\n第二行");
        QTest::newRow("no stderr")
            << QByteArray("exit 4")
            << QString::fromUtf8("安装组件 Test.Component 执行失败（init，退出码 4）");
        QTest::newRow("crash") << QByteArray("echo boom >&2; kill -SEGV $$")
                               << QString::fromUtf8(
                                      "安装组件 Test.Component 的服务程序异常终止（init）\r\nboom");
    }

    // The in/out settings keep their old value when the server fails.
    void failures() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QTemporaryDir dir;
        TSetupComponent c = script(dir, body);
        QString settings = "A=1";
        QCOMPARE(errorOf([&] { c.Init(settings, 2052); }), message);
        QCOMPARE(settings, QStringLiteral("A=1"));
    }

    // exec makes sleep the server process itself, so stopping it leaves no child holding the
    // output open. The short timeout turns the hang into an error naming the operation, caption.
    void hangingServerTimesOut() {
        QTemporaryDir dir;
        TSetupComponent c = script(dir, "exec sleep 600");
        c.SetTimeout(200);
        QCOMPARE(errorOf([&] { c.GetCaption(2052); }),
                 QString::fromUtf8("安装组件 Test.Component 没有及时响应（caption）"));
    }

    // Three cases: nothing at the path, a script written without execute permission, and a folder.
    // All three must give the same cannot-start message with the server path.
    void serverThatCannotStart_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("not executable") << "plain";
        QTest::newRow("folder") << "folder";
    }

    void serverThatCannotStart() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString server = dir.filePath("server");
        if (kind == "plain")
            writeFile(server, "#!/bin/sh\necho hi\n");
        else if (kind == "folder")
            QDir().mkpath(server);
        TSetupComponent c({"Test.Component", dir.filePath("Setup.exe"), server});
        QCOMPARE(errorOf([&] { c.GetCaption(2052); }),
                 QString::fromUtf8("无法启动安装组件 Test.Component 的服务程序 ") + server);
    }

    // The lookup receives a message key and returns a template. <CLASS_NAME>, <OPERATION> and
    // <CODE> are filled in afterwards, so the result shows the key SetupComponentFailed and the
    // values. The lookup is reset before QCOMPARE, because a failing comparison returns at once
    // and would leave it installed for later tests.
    void messagesGoThroughTheTextLookup() {
        QTemporaryDir dir;
        TSetupComponent c = script(dir, "exit 5");
        SetupComponents::setTextLookup([](const QString& key, const QString&) {
            return key + " <CLASS_NAME>/<OPERATION>/<CODE>";
        });
        const QString message = errorOf([&] { c.GetCaption(1033); });
        SetupComponents::setTextLookup({});
        QCOMPARE(message, QStringLiteral("SetupComponentFailed Test.Component/caption/5"));
    }

    // Each listed component's server is asked for its caption. Beta.Broken fails and is left out
    // of both the result and the table. Survivors are ordered case-insensitively, so alpha.Two
    // from the user folder comes first. The pre-existing row Old.Row is replaced; rows get ids 0
    // and 1 in listed order. The caption comes from the server's output, where $3 is the language,
    // which gives "One 1033". SetupFile is resolved against the descriptor folder.
    void listFillsTheSetupsTable() {
        QTemporaryDir program;
        const QString folder = program.filePath("SetupComponents");
        writeServer(folder + "/one/srv", "printf 'One %s\\n' \"$3\"");
        writeServer(folder + "/broken/srv", "echo no >&2; exit 1");
        writeServer(userFolder() + "/two/srv", "printf '第二个'");
        writeDescriptor(folder, "Zeta.One", "one/Setup.exe", "one/srv");
        writeDescriptor(folder, "Beta.Broken", "broken/Setup.exe", "broken/srv");
        writeDescriptor(userFolder(), "alpha.Two", "two/Setup.exe", "two/srv");

        TdmMain dm;
        TSetupData& data = dm.SetupData();
        dm.cdSetups.append();
        dm.cdSetups.setValue(TableField::Id, 7);
        dm.cdSetups.setValue(TableField::ClassName, "Old.Row");
        dm.cdSetups.post();

        const QList<TSetupComponentInfo> listed = ListSetupComponents(data, program.path(), 1033);
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[0].className, QStringLiteral("alpha.Two"));
        QCOMPARE(listed[1].className, QStringLiteral("Zeta.One"));

        QCOMPARE(dm.cdSetups.recordCount(), 2);
        struct Row {
            int id;
            QString caption, setupFile, className;
        };
        const QList<Row> expected = {
            {0, QString::fromUtf8("第二个"), userFolder() + "/two/Setup.exe", "alpha.Two"},
            {1, "One 1033", folder + "/one/Setup.exe", "Zeta.One"}};
        for (const Row& row : expected) {
            QVERIFY(dm.cdSetups.locate(TableField::Id, row.id));
            QCOMPARE(dm.cdSetups.asString(TableField::Caption), row.caption);
            QCOMPARE(dm.cdSetups.asString(TableField::SetupFile), row.setupFile);
            QCOMPARE(dm.cdSetups.asString(TableField::ClassName), row.className);
        }
    }

    // ComponentCompiler returns a callable that finds the component by exact name. The server
    // writes its language argument, a '|', then the settings from its input, so the block holds
    // "1033|S=1". The lowercase name finds nothing.
    void compilerFindsTheComponentByExactName() {
        QTemporaryDir program;
        const QString folder = program.filePath("SetupComponents");
        writeServer(folder + "/srv", "printf '%s|' \"$3\" > \"$5\"; cat >> \"$5\"");
        writeDescriptor(folder, "My.Comp", "Setup.exe", "srv");
        const TCompileComponent compile = ComponentCompiler(program.path());

        QString output = program.filePath("block");
        compile("My.Comp", "S=1", output, 1033);
        QFile f(output);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("1033|S=1"));

        QCOMPARE(errorOf([&] { compile("my.comp", "S=1", output, 1033); }),
                 QString::fromUtf8("找不到安装组件 my.comp"));
    }
};

// Uses a core application only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSetupComponent)
#include "tst_setupcomponent.moc"
