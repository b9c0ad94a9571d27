// Signed setups end to end: vexor-build signs the example with a test certificate made here
// with openssl; osslsigncode verifies the signature, the reader on the host and the setup
// runtime itself ("Setup.exe /verify" under wine) still read the whole setup, and a tampered
// signed setup is refused. Also the writer's side of the alignment (docs/signing.md).
#include "certificatetable.h"
#include "setupcheck.h"
#include "volumereader.h"
#include "winetest.h"

#include "build/splitfilestream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

const QString kBuild = QStringLiteral(VEXOR_BIN_DIR "/vexor-build");
const QString kProject = QStringLiteral(VEXOR_SOURCE_DIR "/examples/hello/hello.vpr");
const QString kRuntime =
    QStringLiteral(VEXOR_BIN_DIR "/SetupComponents/VexorSetup.Default/Setup.exe");
const QString kPrefix = QStringLiteral(VEXOR_BIN_DIR "/../tests/wineprefix-signing");
const char kPasswordVariable[] = "VEXOR_TEST_SIGN_PASSWORD";

struct TRun {
    int code = -1;
    QString out;
    QString err;
};

TRun run(const QString& program, const QStringList& arguments,
         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    TRun r;
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput()).remove('\r');
    r.err = QString::fromUtf8(p.readAllStandardError()).remove('\r');
    return r;
}

TRun runWine(const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WINEPREFIX", kPrefix);
    env.insert("WINEDEBUG", "-all");
    env.insert("WINEDLLOVERRIDES", "winemenubuilder.exe,mscoree,mshtml=d");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    return run(wine(), arguments, env);
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The security directory of a PE file: (offset, size).
std::pair<quint32, quint32> securityDirectory(const QByteArray& pe) {
    const quint32 header = qFromLittleEndian<quint32>(pe.constData() + 60);
    const qsizetype optional = header + 24;
    const bool plus = qFromLittleEndian<quint16>(pe.constData() + optional) == 0x20B;
    const qsizetype entry = optional + (plus ? 112 : 96) + 4 * 8;
    return {qFromLittleEndian<quint32>(pe.constData() + entry),
            qFromLittleEndian<quint32>(pe.constData() + entry + 4)};
}

// Empties the security directory, as the signer does before signing a whole setup (older
// osslsigncode refuses a file whose table does not sit at its end).
void clearSecurityDirectory(QByteArray& pe) {
    const quint32 header = qFromLittleEndian<quint32>(pe.constData() + 60);
    const qsizetype optional = header + 24;
    const bool plus = qFromLittleEndian<quint16>(pe.constData() + optional) == 0x20B;
    pe.replace(optional + (plus ? 112 : 96) + 4 * 8, 8, QByteArray(8, '\0'));
}

} // namespace

class TestSetupSigning : public QObject {
    Q_OBJECT

    QTemporaryDir m_keys;
    QString m_cert;
    QString m_key;
    QString m_pkcs12;

    TRun build(const QStringList& arguments,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        return run(kBuild, QStringList{kProject} + arguments, env);
    }

    TRun verifySignature(const QString& file) {
        return run("osslsigncode", {"verify", "-in", file, "-CAfile", m_cert});
    }

private slots:
    void initTestCase() {
        QVERIFY2(!wine().isEmpty(), "wine64 is needed");
        QVERIFY(m_keys.isValid());
        m_cert = m_keys.filePath("cert.pem");
        m_key = m_keys.filePath("key.pem");
        m_pkcs12 = m_keys.filePath("test.p12");
        // A self-signed code signing certificate made for this run.
        const TRun req =
            run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", m_key,
                            "-out", m_cert, "-days", "2", "-subj", "/CN=Vexor Test Signer",
                            "-addext", "extendedKeyUsage=codeSigning"});
        QVERIFY2(req.code == 0, qPrintable(req.err));
        const TRun p12 = run("openssl", {"pkcs12", "-export", "-in", m_cert, "-inkey", m_key,
                                         "-out", m_pkcs12, "-passout", "pass:Pa55 word"});
        QVERIFY2(p12.code == 0, qPrintable(p12.err));
        QDir(kPrefix).removeRecursively();
    }

    void cleanupTestCase() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", kPrefix);
        waitForWineserver(env);
    }

    // The stream of a build to be signed ends volume 0 on the signature's alignment and the
    // reader still gets every logical byte, one file or volumes.
    void writerAlignsTheFirstVolume_data() {
        QTest::addColumn<qint64>("volumeSize");
        QTest::addColumn<int>("length");
        QTest::newRow("one file") << qint64(0) << 1001;
        QTest::newRow("one file, aligned") << qint64(0) << 1000;
        QTest::newRow("volumes") << qint64(611) << 2500;
        QTest::newRow("one volume of a set") << qint64(4000) << 1003;
    }
    void writerAlignsTheFirstVolume() {
        QFETCH(qint64, volumeSize);
        QFETCH(int, length);
        QTemporaryDir dir;
        const QString base = volumeSize == 0 ? dir.filePath("Out.exe") : dir.filePath("out");
        QByteArray logical(length, '\0');
        for (int i = 0; i < length; ++i)
            logical[i] = char(i * 13 + 1);
        {
            TSplitFileStream stream(base);
            stream.SetVolumeSize(volumeSize);
            stream.SetFirstVolumeAlignment(8);
            stream.SetDataStart(100);
            stream.Write(logical.constData(), logical.size());
            stream.close();
        }
        const QString volume0 = volumeSize == 0 ? base : base + "/Disk1/Setup.exe";
        QCOMPARE(QFileInfo(volume0).size() % 8, 0);
        if (volumeSize != 0)
            QVERIFY(QFileInfo(volume0).size() <= volumeSize);
        TVolumeReader reader(volume0.toStdString());
        QCOMPARE(reader.LogicalSize(), quint32(length));
        QCOMPARE(reader.DataStart(), quint32(100));
        QByteArray back(length, '\0');
        QCOMPARE(qsizetype(reader.Read(back.data(), std::size_t(length))), qsizetype(length));
        QCOMPARE(back, logical);
    }

    // Certificate and key, one file: osslsigncode, the host reader and the runtime agree.
    void signsWithCertificateAndKey() {
        QTemporaryDir out;
        const QString setup = out.filePath("Hello.exe");
        const TRun b =
            build({"--output", setup, "--json", "--sign-cert", m_cert, "--sign-key", m_key});
        QVERIFY2(b.code == 0, qPrintable(b.err + b.out));
        const QJsonObject result = QJsonDocument::fromJson(b.out.toUtf8()).object();
        QCOMPARE(result.value("signed").toBool(), true);
        QCOMPARE(result.value("outputFiles").toArray().size(), 1);
        QCOMPARE(result.value("outputFiles").toArray().first().toObject().value("size").toInteger(),
                 QFileInfo(setup).size());

        const QByteArray bytes = contentOf(setup);
        const auto [offset, size] = securityDirectory(bytes);
        QVERIFY(size > 0);
        QCOMPARE(qint64(offset) + size, bytes.size());
        const TRun verified = verifySignature(setup);
        QVERIFY2(verified.code == 0 && verified.out.contains("Signature verification: ok"),
                 qPrintable(verified.out + verified.err));

        std::FILE* hostOut = std::tmpfile();
        std::FILE* hostErr = std::tmpfile();
        QCOMPARE(CheckSetup(setup.toStdString(), false, hostOut, hostErr), 0);
        std::fclose(hostOut);
        std::fclose(hostErr);
        TVolumeReader volumes(setup.toStdString());
        QCOMPARE(quint64(volumes.SignatureSize()), quint64(size));

        const TRun check = runWine({setup, "/verify"});
        QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
        QVERIFY(check.out.contains(QStringLiteral("\nsignature: %1\n").arg(size)));
        QVERIFY(check.out.endsWith("OK\n"));
    }

    // A byte changed in the container of a signed setup: the signature no longer matches and
    // "/verify" refuses the setup.
    void tamperedSetupIsRefused() {
        QTemporaryDir out;
        const QString setup = out.filePath("Hello.exe");
        const TRun b =
            build({"--output", setup, "--quiet", "--sign-cert", m_cert, "--sign-key", m_key});
        QVERIFY2(b.code == 0, qPrintable(b.err));
        QByteArray bytes = contentOf(setup);
        TVolumeReader volumes(setup.toStdString());
        const qsizetype at = qsizetype(volumes.DataStart() + volumes.LogicalSize()) / 2;
        bytes[at] = char(bytes[at] ^ 0x20);
        const QString tampered = out.filePath("Tampered.exe");
        QVERIFY(writeFile(tampered, bytes));
        QVERIFY(verifySignature(tampered).code != 0);
        const TRun check = runWine({tampered, "/verify"});
        QVERIFY2(check.code != 0, qPrintable(check.out));
        QVERIFY(check.err.contains("error: "));
    }

    // PKCS#12 with its password in a named environment variable, built into volumes: only the
    // first volume is signed, and the runtime reads the set through it.
    void signsFirstVolumeWithPkcs12() {
        QTemporaryDir out;
        const qint64 volumeSize = QFileInfo(kRuntime).size() + 4000;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kPasswordVariable, "Pa55 word");
        const TRun b = build({"--output", out.path(), "--volume-size", QString::number(volumeSize),
                              "--compression", "0", "--json", "--sign-pkcs12", m_pkcs12,
                              "--sign-password-env", kPasswordVariable},
                             env);
        QVERIFY2(b.code == 0, qPrintable(b.err + b.out));
        // The password is nowhere in what the build printed.
        QVERIFY(!b.out.contains("Pa55") && !b.err.contains("Pa55"));
        const QJsonArray files =
            QJsonDocument::fromJson(b.out.toUtf8()).object().value("outputFiles").toArray();
        QVERIFY2(files.size() >= 2, qPrintable(b.out));
        const QString first = out.filePath("Disk1/Setup.exe");
        QCOMPARE(files.first().toObject().value("path").toString(), first);
        QVERIFY(verifySignature(first).code == 0);
        QVERIFY(verifySignature(out.filePath("Disk2/Setup.T01")).code != 0);
        const TRun check = runWine({first, "/verify"});
        QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
        QVERIFY(check.out.contains(QStringLiteral("volumes: %1\n").arg(files.size())));
    }

    // The uninstaller an installed setup writes is the runtime image cut from the setup; cut
    // from a signed setup it names the setup's signature until it is pointed back at the
    // image's own: then it is the signed image byte for byte.
    void restoresTheImageSignature() {
        QTemporaryDir dir;
        const QString signedImage = dir.filePath("signed.exe");
        QVERIFY(run("osslsigncode", {"sign", "-certs", m_cert, "-key", m_key, "-h", "sha256", "-in",
                                     kRuntime, "-out", signedImage})
                    .code == 0);
        const QByteArray image = contentOf(signedImage);
        for (const QByteArray& runtime : {image, contentOf(kRuntime)}) {
            // A setup made of the image and some data, signed as a whole.
            QByteArray setup = runtime + QByteArray(1001, 'd');
            setup.append(QByteArray((8 - setup.size() % 8) % 8, '\0'));
            clearSecurityDirectory(setup);
            QVERIFY(writeFile(dir.filePath("setup.exe"), setup));
            QFile::remove(dir.filePath("setup-signed.exe"));
            QVERIFY(run("osslsigncode",
                        {"sign", "-certs", m_cert, "-key", m_key, "-h", "sha256", "-in",
                         dir.filePath("setup.exe"), "-out", dir.filePath("setup-signed.exe")})
                        .code == 0);
            const QByteArray outer = contentOf(dir.filePath("setup-signed.exe"));
            QVERIFY(securityDirectory(outer.left(runtime.size())).first >= runtime.size());
            std::vector<char> cut(outer.constData(), outer.constData() + runtime.size());
            const bool keeps = RestoreImageSignature(cut);
            const QByteArray restored(cut.data(), qsizetype(cut.size()));
            if (runtime == image) {
                QVERIFY(keeps);
                QCOMPARE(restored, image);
            } else {
                // An unsigned runtime: the directory is cleared, the rest is the runtime's.
                QVERIFY(!keeps);
                QCOMPARE(securityDirectory(restored), std::make_pair(quint32(0), quint32(0)));
                QCOMPARE(restored.mid(400), runtime.mid(400));
            }
        }
        // An image whose directory lies inside it stays as it is.
        std::vector<char> own(image.constData(), image.constData() + image.size());
        QVERIFY(RestoreImageSignature(own));
        QCOMPARE(QByteArray(own.data(), qsizetype(own.size())), image);
    }

    // Installed under wine, the signed setup writes a signed uninstaller, which removes it again.
    void installedUninstallerIsSigned() {
        QTemporaryDir out;
        const QString setup = out.filePath("Hello.exe");
        const TRun b =
            build({"--output", setup, "--quiet", "--sign-cert", m_cert, "--sign-key", m_key});
        QVERIFY2(b.code == 0, qPrintable(b.err));
        const QString folder = QStringLiteral("C:\\Signed Hello");
        const TRun install = runWine({setup, "/S", "/D=" + folder});
        QVERIFY2(install.code == 0, qPrintable(install.out + install.err));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WINEPREFIX", kPrefix);
        waitForWineserver(env);
        const QString uninstaller = kPrefix + "/drive_c/Signed Hello/Uninstall.exe";
        QVERIFY(QFileInfo(uninstaller).isFile());
        const TRun verified = verifySignature(uninstaller);
        QVERIFY2(verified.code == 0 && verified.out.contains("Signature verification: ok"),
                 qPrintable(verified.out + verified.err));
        // It is the setup's runtime image, its own signature in place.
        TVolumeReader volumes(setup.toStdString());
        QCOMPARE(QFileInfo(uninstaller).size(), qint64(volumes.DataStart()));
        const TRun removed = runWine({folder + "\\Uninstall.exe", "/S"});
        QCOMPARE(removed.code, 0);
        waitForWineserver(env);
        // What the install made is gone (the running uninstaller itself goes at the next restart
        // where the system cannot remove it at once).
        QVERIFY(!QFileInfo::exists(kPrefix + "/drive_c/Signed Hello/Install.log"));
    }

    // What keeps a setup from being signed: exit 1 with the reason, no signed output.
    void refusals_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("setPassword");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("password variable unset")
            << QStringList{"--sign-pkcs12", "@P12", "--sign-password-env", "VEXOR_TEST_UNSET_PW"}
            << false << 1 << "VEXOR_TEST_UNSET_PW";
        QTest::newRow("wrong password")
            << QStringList{"--sign-pkcs12", "@P12", "--sign-password-env", kPasswordVariable}
            << true << 1 << "Signing failed";
        QTest::newRow("missing key file")
            << QStringList{"--sign-cert", "@CERT", "--sign-key", "/nonexistent/key.pem"} << false
            << 1 << "/nonexistent/key.pem";
        QTest::newRow("certificate without key")
            << QStringList{"--sign-cert", "@CERT"} << false << 2 << "--sign-key";
        QTest::newRow("a password is no variable name")
            << QStringList{"--sign-pkcs12", "@P12", "--sign-password-env", "Pa55 word"} << false
            << 2 << "--sign-password-env";
    }
    void refusals() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, setPassword);
        QFETCH(int, code);
        QFETCH(QString, message);
        arguments.replaceInStrings("@P12", m_pkcs12);
        arguments.replaceInStrings("@CERT", m_cert);
        QTemporaryDir out;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("VEXOR_TEST_UNSET_PW");
        if (setPassword)
            env.insert(kPasswordVariable, "not the password");
        // The messages are checked by their variable parts (the language is the settings').
        const TRun b =
            build(QStringList{"--output", out.filePath("Hello.exe"), "--quiet"} + arguments, env);
        QCOMPARE(b.code, code);
        QVERIFY2(b.err.contains(message) ||
                     (message == "Signing failed" && b.err.contains(QStringLiteral("签名失败"))),
                 qPrintable(b.err));
        // Nothing unsigned is left where a signed setup was asked for.
        QVERIFY(!QFileInfo::exists(out.filePath("Hello.exe")));
        QVERIFY(!QFileInfo::exists(out.filePath("Hello.exe.signing")));
    }
};

QTEST_GUILESS_MAIN(TestSetupSigning)
#include "tst_setupsigning.moc"
