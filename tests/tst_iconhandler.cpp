/*
 * Exercises TIconHandler on icon files and on PE executables, both built in memory by the TestPe
 * helpers; Builder also fills a Layout recording where each structure landed. A load fills Groups
 * and Images, each group pointing at its images and at the stream it came from. groupAsIcon,
 * SaveGroupAsIcon and the picture functions then read image data from that stream. Error tests
 * damage a good file at a Layout offset and expect an EStreamError containing a given phrase, with
 * the handler's lists empty afterwards. The last test flips or cuts each byte in turn to check
 * that only EStreamError ever escapes.
 */
#include "base/errors.h"
#include "build/iconhandler.h"
#include "build/peformat.h"
#include "testpe.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace TestPe;
using Mutation = std::function<void(QByteArray&, const Layout&)>;
// QTest data columns hold these types, so both must be declared as metatypes.
Q_DECLARE_METATYPE(Mutation)
Q_DECLARE_METATYPE(TestPe::IcoImage)

namespace {

// Two icons (4 and 5 bytes of data) and two groups: "MAINICON" (named, listed first) with the
// 16x16 image, id 7 with the 32x32 image. The group's bytes-in-resource field of the first
// entry is wrong on purpose: the reader takes the data entry's size.
Builder twoGroups(bool pe32Plus) {
    Builder b;
    b.pe32Plus = pe32Plus;
    b.icons = {{1, "ABCD"}, {2, "xyz12"}};
    // Group entries read as width, height, colours, bits, icon id and an optional
    // bytes-in-resource value, as executable() confirms. Its check of Size 4 shows the 999 is not
    // used.
    b.groups = {{"MAINICON", 0, {{16, 16, 0, 32, 1, 999}}}, {QString(), 7, {{32, 32, 16, 4, 2}}}};
    return b;
}

// Returns the EStreamError message, or an empty string on success. A failure that leaves groups or
// images behind gets a marked message, so the caller's contains check fails. Any other exception
// escapes and fails the test.
QString loadError(QByteArray bytes, bool executable) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TIconHandler handler;
    try {
        handler.LoadFromStream(&buffer, executable);
    } catch (const EStreamError& e) {
        if (!handler.Groups().isEmpty() || !handler.Images().isEmpty())
            return QStringLiteral("lists not cleared after: ") + e.message();
        return e.message();
    }
    return QString();
}

// Encodes a solid square as PNG so a group can mix a compressed image with bitmaps.
QByteArray pngBytes(int size, QRgb color) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestIconHandler : public QObject {
    Q_OBJECT
private slots:
    void icoFileFields();
    void icoFileGolden_data();
    void icoFileGolden();
    void executable_data();
    void executable();
    void executableWithoutIcons_data();
    void executableWithoutIcons();
    void groupEntries();
    void saveGroupAsIcon();
    void decodePictures();
    void loadFromFile();
    void countMatches_data();
    void countMatches();
    void errors_data();
    void errors();
    void icoErrors_data();
    void icoErrors();
    void groupIndexOutOfRange();
    void damagedFilesNeverCrash_data();
    void damagedFilesNeverCrash();
};

void TestIconHandler::icoFileFields() {
    QByteArray bytes = icoFile({{48, 48, 0, 8, "eight"}, {16, 16, 16, 4, "four"}});
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TIconHandler handler;
    handler.LoadFromStream(&buffer, false);
    QCOMPARE(handler.Groups().size(), 1);
    QCOMPARE(handler.Images().size(), 2);
    const TIconData* group = handler.Groups().at(0);
    // The directory starts right after the 6-byte header.
    QCOMPARE(group->Offset, 6u);
    QCOMPARE(group->Count(), 2);
    QCOMPARE(group->Stream, &buffer);
    const TIconImage* second = group->Images.at(1);
    QCOMPARE(second->Width, quint8(16));
    QCOMPARE(second->Height, quint8(16));
    QCOMPARE(second->ColorCount, quint8(16));
    QCOMPARE(second->BitCount, quint16(4));
    QCOMPARE(second->Size, 4u);
    // 6-byte header, two 16-byte entries, then the 5 bytes of "eight" come before "four".
    QCOMPARE(second->Offset, 6u + 32u + 5u);
    QCOMPARE(second->Id, 2u);
    QCOMPARE(group->Images.at(0)->Id, 1u);
    // The caller's buffer is only borrowed; LoadFromFile opens a stream the handler owns.
    QVERIFY(!handler.ownsStream());
}

void TestIconHandler::icoFileGolden_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray canonical = QByteArray::fromHex("000001000200"
                                                     "10100000010020000300000026000000"
                                                     "20201000010004000200000029000000"
                                                     "414243"
                                                     "7879");
    // A well-formed file is written back unchanged.
    QTest::newRow("canonical") << canonical << canonical;
    // Images stored in reverse order with a gap, planes 0 and a non-zero reserved byte: the
    // written file has planes 1, reserved 0 and offsets running in image order.
    QTest::newRow("re-laid") << QByteArray::fromHex("000001000200"
                                                    "101000ff00002000030000002a000000"
                                                    "20201000000004000200000026000000"
                                                    "7879"
                                                    "eeee"
                                                    "414243")
                             << canonical;
    // A file without images comes back as the bare header.
    QTest::newRow("empty") << QByteArray::fromHex("000001000000")
                           << QByteArray::fromHex("000001000000");
}

void TestIconHandler::icoFileGolden() {
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, expected);
    QBuffer buffer(&source);
    buffer.open(QIODevice::ReadOnly);
    TIconHandler handler;
    handler.LoadFromStream(&buffer, false);
    // groupAsIcon rebuilds the file from the parsed fields instead of copying bytes, as the
    // re-laid row shows. Comparing in hex makes mismatches readable.
    QCOMPARE(handler.groupAsIcon(0).toHex(), expected.toHex());
}

void TestIconHandler::executable_data() {
    QTest::addColumn<bool>("pe32Plus");
    QTest::newRow("PE32") << false;
    QTest::newRow("PE32+") << true;
}

void TestIconHandler::executable() {
    QFETCH(bool, pe32Plus);
    Layout layout;
    // Layout records where the builder placed each structure, so offsets are checked without
    // hard-coded numbers.
    QByteArray bytes = twoGroups(pe32Plus).build(&layout);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TIconHandler handler;
    handler.LoadFromStream(&buffer, true);

    QCOMPARE(handler.Images().size(), 2);
    QCOMPARE(handler.Groups().size(), 2);
    const TIconData* named = handler.Groups().at(0);
    const TIconData* byId = handler.Groups().at(1);
    QCOMPARE(named->Offset, layout.groupData.at(0));
    QCOMPARE(byId->Offset, layout.groupData.at(1));
    QCOMPARE(named->Count(), 1);
    const TIconImage* small = named->Images.at(0);
    QCOMPARE(small->Id, 1u);
    // Image offsets are file positions of the icon data, found through the resource section.
    QCOMPARE(small->Offset, layout.iconData.at(0));
    // Size comes from the data entry, so the group's 999 is not used.
    QCOMPARE(small->Size, 4u);
    QCOMPARE(small->Width, quint8(16));
    QCOMPARE(small->BitCount, quint16(32));

    // Each group is written as a standalone icon file holding only its own images.
    QCOMPARE(handler.groupAsIcon(0).toHex(), QByteArray("000001000100"
                                                        "10100000010020000400000016000000"
                                                        "41424344"));
    QCOMPARE(handler.groupAsIcon(1).toHex(), QByteArray("000001000100"
                                                        "20201000010004000500000016000000"
                                                        "78797a3132"));
}

// Each row lacks a part the reader needs. None is an error, and the handler simply finds no
// groups.
void TestIconHandler::executableWithoutIcons_data() {
    QTest::addColumn<QByteArray>("bytes");
    Builder b = twoGroups(false);
    b.withResources = false;
    QTest::newRow("no resource section") << b.build();
    b = twoGroups(false);
    // Resources are looked for by section name, so a directory under .data is not found.
    b.resourceSectionName = ".data";
    QTest::newRow("resources in another section") << b.build();
    b = twoGroups(false);
    b.groups.clear();
    QTest::newRow("icons without groups") << b.build();
}

void TestIconHandler::executableWithoutIcons() {
    QFETCH(QByteArray, bytes);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TIconHandler handler;
    handler.LoadFromStream(&buffer, true);
    QCOMPARE(handler.Groups().size(), 0);
}

void TestIconHandler::groupEntries() {
    // Resource section name compared without regard to case; an entry whose icon does not exist
    // is skipped; one image shared by two groups takes the fields of the last group read.
    Builder b;
    b.resourceSectionName = ".RSRC";
    b.icons = {{1, "one"}, {2, "two"}};
    // Group 1 names icon 9, which does not exist, between icons 1 and 2, so only two entries
    // survive. Icon 1 reappears in group 2 with width 24.
    b.groups = {{QString(), 1, {{16, 16, 0, 8, 1}, {32, 32, 0, 8, 9}, {32, 32, 0, 32, 2}}},
                {QString(), 2, {{24, 24, 0, 4, 1}}}};
    QByteArray bytes = b.build();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TIconHandler handler;
    handler.LoadFromStream(&buffer, true);
    QCOMPARE(handler.Groups().size(), 2);
    const TIconData* first = handler.Groups().at(0);
    QCOMPARE(first->Count(), 2);
    QCOMPARE(first->Images.at(0)->Id, 1u);
    QCOMPARE(first->Images.at(1)->Id, 2u);
    // The same TIconImage object is shared, not copied per group.
    QCOMPARE(handler.Groups().at(1)->Images.at(0), first->Images.at(0));
    // Width 24 comes from group 2, read after group 1.
    QCOMPARE(first->Images.at(0)->Width, quint8(24));
}

void TestIconHandler::saveGroupAsIcon() {
    QByteArray source = icoFile({{16, 16, 0, 32, "data"}});
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    TIconHandler handler;
    handler.LoadFromStream(&in, false);

    // The target already starts with "prefix" and the expected result keeps it in front, so the
    // icon must land after the existing content.
    QByteArray target("prefix");
    QBuffer out(&target);
    out.open(QIODevice::ReadWrite);
    handler.SaveGroupAsIcon(&out, 0);
    QCOMPARE(target, QByteArray("prefix") + source);

    QBuffer readOnly(&target);
    readOnly.open(QIODevice::ReadOnly);
    // Writing to a read-only device fails with EStreamError.
    QVERIFY_THROWS_EXCEPTION(EStreamError, handler.SaveGroupAsIcon(&readOnly, 0));
}

void TestIconHandler::decodePictures() {
    Builder b;
    // A raw 32-bit bitmap, a PNG, and bytes that decode as neither, one per group entry.
    b.icons = {
        {1, dib32(16, 0xff0000ff)}, {2, pngBytes(48, qRgba(0, 255, 0, 255))}, {3, "not an image"}};
    b.groups = {{QString(), 1, {{16, 16, 0, 32, 1}, {48, 48, 0, 32, 2}, {32, 32, 0, 32, 3}}}};
    QByteArray bytes = b.build();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TIconHandler handler;
    handler.LoadFromStream(&buffer, true);

    const QList<QImage> images = handler.groupImages(0);
    QCOMPARE(images.size(), 3);
    QCOMPARE(images.at(0).size(), QSize(16, 16));
    QCOMPARE(images.at(0).pixel(3, 3), qRgba(0, 0, 255, 255));
    QCOMPARE(images.at(1).size(), QSize(48, 48));
    QCOMPARE(images.at(1).pixel(3, 3), qRgba(0, 255, 0, 255));
    // An undecodable image yields a null QImage rather than an error.
    QVERIFY(images.at(2).isNull());

    // groupImage picks by requested size. For 32 the only 32 entry is null and 48 is returned
    // rather than 16. An exact 16 is returned as is, and 64 exceeds every image, so the largest,
    // 48, is returned.
    QCOMPARE(handler.groupImage(0, QSize(32, 32)).size(), QSize(48, 48));
    QCOMPARE(handler.groupImage(0, QSize(16, 16)).size(), QSize(16, 16));
    QCOMPARE(handler.groupImage(0, QSize(64, 64)).size(), QSize(48, 48));

    // QTEST_MAIN provides a GUI application here, so the icon holds pixmaps of the decoded sizes.
    const QIcon icon = handler.groupIcon(0);
    QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    QVERIFY(icon.availableSizes().contains(QSize(48, 48)));
}

void TestIconHandler::loadFromFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The upper-case .ICO is still read as an icon file, while icon.dll holds icon bytes but is
    // read as an executable.
    const QString ico = dir.filePath("Picture.ICO");
    const QString exe = dir.filePath("program.exe");
    const QString icoNamedExe = dir.filePath("icon.dll");
    QFile f(ico);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(icoFile({{16, 16, 0, 32, dib32(16, 0xffff0000)}}));
    f.close();
    QVERIFY(QFile::copy(ico, icoNamedExe));
    QFile g(exe);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write(twoGroups(true).build());
    g.close();

    TIconHandler handler;
    handler.LoadFromFile(ico);
    // Loading by name makes the handler own its stream.
    QVERIFY(handler.ownsStream());
    QCOMPARE(handler.Groups().size(), 1);
    handler.LoadFromFile(exe); // the first file is freed
    QCOMPARE(handler.Groups().size(), 2);

    QCOMPARE(TIconHandler::iconCount(ico), 1);
    QCOMPARE(TIconHandler::iconCount(exe), 2);
    QCOMPARE(TIconHandler::iconCount(icoNamedExe), 0); // read as an executable: not PE
    QCOMPARE(TIconHandler::iconCount(dir.filePath("missing.ico")), 0);
    QVERIFY(!TIconHandler::iconFromFile(ico, 0).isNull());
    QVERIFY(TIconHandler::iconFromFile(ico, 1).isNull());
    QVERIFY(TIconHandler::iconFromFile(icoNamedExe, 0).isNull());

    QVERIFY_THROWS_EXCEPTION(EStreamError, handler.LoadFromFile(dir.filePath("missing.exe")));
    // A failed load leaves no groups and no stream behind, even when no byte was read.
    QCOMPARE(handler.Groups().size(), 0); // cleared although the file never opened
    QVERIFY(handler.Stream() == nullptr);
    handler.LoadFromFile(exe);
    QVERIFY(handler.Stream() != nullptr);
    // Passing back its own stream keeps ownership rather than treating it as a borrowed one.
    handler.LoadFromStream(handler.Stream(), true); // reloading its own file keeps it owned
    QVERIFY(handler.ownsStream());
    QCOMPARE(handler.Groups().size(), 2);
    try {
        handler.LoadFromFile(icoNamedExe);
        QFAIL("an icon file read as an executable was accepted");
    } catch (const EStreamError& e) {
        // The executable path rejects it with the shared not-PE message.
        QCOMPARE(e.message(), QString::fromLatin1(PeFormat::kNotPeMessage));
    }
    QCOMPARE(handler.Groups().size(), 0);
    QVERIFY(handler.Stream() == nullptr);
}

void TestIconHandler::countMatches_data() {
    QTest::addColumn<QList<IcoImage>>("mine");
    QTest::addColumn<QList<IcoImage>>("theirs");
    QTest::addColumn<int>("matches");
    // Same width and colours, data sizes 10, 6 and 20, so size alone tells them apart.
    const IcoImage a32{32, 32, 0, 8, QByteArray(10, 'a')};
    const IcoImage a16{16, 16, 0, 8, QByteArray(6, 'b')};
    const IcoImage a48{48, 48, 0, 8, QByteArray(20, 'c')};
    QTest::newRow("two of three") << QList<IcoImage>{a48, a32, a16} << QList<IcoImage>{a32, a16}
                                  << 2;
    QTest::newRow("height and bits ignored")
        << QList<IcoImage>{a32} << QList<IcoImage>{{32, 40, 0, 24, QByteArray(10, 'z')}} << 1;
    QTest::newRow("size differs") << QList<IcoImage>{a32}
                                  << QList<IcoImage>{{32, 32, 0, 8, QByteArray(11, 'a')}} << 0;
    QTest::newRow("colours differ")
        << QList<IcoImage>{a32} << QList<IcoImage>{{32, 32, 16, 8, QByteArray(10, 'a')}} << 0;
    // Every pair of matching images counts: each of the two a32 images matches both of the other
    // two, 2 x 2 = 4.
    QTest::newRow("pairs counted") << QList<IcoImage>{a32, a32} << QList<IcoImage>{a32, a32} << 4;
}

void TestIconHandler::countMatches() {
    QFETCH(QList<IcoImage>, mine);
    QFETCH(QList<IcoImage>, theirs);
    QFETCH(int, matches);
    QByteArray a = icoFile(mine);
    QByteArray b = icoFile(theirs);
    QBuffer ba(&a), bb(&b);
    ba.open(QIODevice::ReadOnly);
    bb.open(QIODevice::ReadOnly);
    TIconHandler ha, hb;
    ha.LoadFromStream(&ba, false);
    hb.LoadFromStream(&bb, false);
    QCOMPARE(ha.Groups().at(0)->CountMatches(*hb.Groups().at(0)), matches);
    QCOMPARE(hb.Groups().at(0)->CountMatches(*ha.Groups().at(0)), matches);
}

void TestIconHandler::errors_data() {
    // Each row damages a good PE at a Layout offset and names a phrase the error must contain.
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<QString>("message");
    const QString notPe = QString::fromLatin1(PeFormat::kNotPeMessage);

    QTest::newRow("signature flipped")
        << Mutation([](QByteArray& b, const Layout& l) { b[l.signature + 1] = 'X'; }) << notPe;
    // Offset 60 is the DOS header's pointer to the PE signature; a huge value points outside the
    // file.
    QTest::newRow("signature offset too large")
        << Mutation([](QByteArray& b, const Layout&) { putU32(b, 60, 0x7ffffff0); }) << notPe;
    // 50 bytes do not even hold the 64-byte DOS header.
    QTest::newRow("shorter than the DOS header")
        << Mutation([](QByteArray& b, const Layout&) { b.truncate(50); }) << notPe;
    QTest::newRow("truncated in the file header")
        << Mutation([](QByteArray& b, const Layout& l) { b.truncate(l.signature + 10); })
        << "outside the stream";
    QTest::newRow("truncated in the section table")
        << Mutation([](QByteArray& b, const Layout& l) { b.truncate(l.sectionTable + 50); })
        << "outside the stream";
    QTest::newRow("section count too large, no resource section")
        << Mutation([](QByteArray& b, const Layout& l) {
               // The section count in the file header is raised to its maximum while the resource
               // section's name is spoiled, so the reader walks the section table past the end
               // without finding resources.
               putU16(b, l.signature + 6, 0xffff);
               b[l.rsrcHeader + 1] = 'X';
           })
        << "outside the stream";
    QTest::newRow("truncated in the resource directory")
        << Mutation([](QByteArray& b, const Layout& l) { b.truncate(l.rsrcRaw + 20); })
        << "runs past the end";
    QTest::newRow("truncated in the image data")
        << Mutation([](QByteArray& b, const Layout& l) { b.truncate(l.iconData.at(1) + 2); })
        << "icon resource 2 lies outside";
    QTest::newRow("resource offset too large") << Mutation([](QByteArray& b, const Layout& l) {
        // Offset 20 of the section header is its raw data pointer, moved beyond the file.
        putU32(b, l.rsrcHeader + 20, 0x7fff0000);
    }) << "lies outside the file";
    QTest::newRow("directory entry count too large")
        << Mutation([](QByteArray& b, const Layout& l) {
               // Offset 14 of a resource directory is its id-entry count, raised past the data.
               putU16(b, l.rsrcRaw + l.iconTypeDir + 14, 0xffff);
           })
        << "runs past the end";
    QTest::newRow("image size too large") << Mutation([](QByteArray& b, const Layout& l) {
        // A data entry holds the image's address, then its size at +4, made huge here.
        putU32(b, l.iconDataEntries.at(0) + 4, 0xfffffff0);
    }) << "icon resource 1 lies outside";
    // An address below the resource section cannot be mapped into it.
    QTest::newRow("image address below the section")
        << Mutation(
               [](QByteArray& b, const Layout& l) { putU32(b, l.iconDataEntries.at(0), 0x10); })
        << "icon resource 1 lies outside";
    QTest::newRow("image address too large") << Mutation([](QByteArray& b, const Layout& l) {
        putU32(b, l.iconDataEntries.at(1), 0xfffffff0);
    }) << "icon resource 2 lies outside";
    // The group header's image count at +4 claims far more entries than the data holds.
    QTest::newRow("group count too large")
        << Mutation([](QByteArray& b, const Layout& l) { putU16(b, l.groupData.at(1) + 4, 5000); })
        << "icon group 1 runs past the end";
    QTest::newRow("group data entry offset too large")
        << Mutation([](QByteArray& b, const Layout& l) {
               // The first entry after the 16-byte language directory header; its offset field at
               // +4 is pushed beyond the file.
               putU32(b, l.rsrcRaw + l.groupLanguageDirs.at(0) + 16 + 4, 0x7ffffff0);
           })
        << "lies outside the file";
    QTest::newRow("directory loops to the root") << Mutation([](QByteArray& b, const Layout& l) {
        // The high bit marks a subdirectory, and offset 0 is the root, so the icon type's entry
        // points back to the start.
        putU32(b, l.rsrcRaw + l.iconTypeDir + 16 + 4, 0x80000000);
    }) << "loops";
    QTest::newRow("directory loops to itself") << Mutation([](QByteArray& b, const Layout& l) {
        // The group type directory points to itself instead.
        putU32(b, l.rsrcRaw + l.groupTypeDir + 16 + 4, 0x80000000 | l.groupTypeDir);
    }) << "loops";
    QTest::newRow("group nested too deep") << Mutation([](QByteArray& b, const Layout& l) {
        const quint32 entry = l.rsrcRaw + l.groupLanguageDirs.at(0) + 16 + 4;
        // A language-level entry now points to another language directory instead of a data entry,
        // one level deeper than allowed.
        putU32(b, entry, 0x80000000 | l.groupLanguageDirs.at(1));
    }) << "nested too deep";
}

void TestIconHandler::errors() {
    QFETCH(Mutation, mutate);
    QFETCH(QString, message);
    Layout layout;
    QByteArray bytes = twoGroups(false).build(&layout);
    // The undamaged file must load cleanly, so the failure below is caused by the mutation alone.
    QVERIFY(loadError(bytes, true).isEmpty());
    mutate(bytes, layout);
    const QString error = loadError(bytes, true);
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestIconHandler::icoErrors_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // 6-byte header, two 16-byte entries and 8 bytes of data: 46 bytes in all.
    const QByteArray good = icoFile({{16, 16, 0, 32, "abcd"}, {32, 32, 0, 32, "efgh"}});
    QTest::newRow("empty file") << QByteArray() << "too short";
    QTest::newRow("truncated header") << good.left(5) << "too short";
    // 6 + 20 bytes ends inside the second directory entry.
    QTest::newRow("truncated directory") << good.left(6 + 20) << "directory is truncated";
    // Dropping the last byte cuts the second image's data short.
    QTest::newRow("truncated image") << good.left(good.size() - 1) << "image 2 lies outside";
    QByteArray b = good;
    // The type field at offset 2 set to 2 marks a cursor.
    putU16(b, 2, 2);
    QTest::newRow("cursor type") << b << "not a valid icon file";
    b = good;
    b[0] = char(0x89);
    QTest::newRow("reserved flipped") << b << "not a valid icon file";
    b = good;
    // An image count of 0xffff needs a directory far longer than the file.
    putU16(b, 4, 0xffff);
    QTest::newRow("count too large") << b << "directory is truncated";
    b = good;
    // 6 + 8 is the first entry's size field, set to the maximum.
    putU32(b, 6 + 8, 0xffffffff);
    QTest::newRow("size too large") << b << "image 1 lies outside";
    b = good;
    // 6 + 16 + 12 is the second entry's image offset field.
    putU32(b, 6 + 16 + 12, 0xfffffffe);
    QTest::newRow("offset too large") << b << "image 2 lies outside";
}

void TestIconHandler::icoErrors() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString error = loadError(bytes, false);
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestIconHandler::groupIndexOutOfRange() {
    QByteArray bytes = icoFile({{16, 16, 0, 32, "abcd"}});
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TIconHandler handler;
    handler.LoadFromStream(&buffer, false);
    // With one group, both 1 and -1 are out of range and throw.
    QVERIFY_THROWS_EXCEPTION(EStreamError, handler.groupAsIcon(1));
    QVERIFY_THROWS_EXCEPTION(EStreamError, handler.groupAsIcon(-1));
}

void TestIconHandler::damagedFilesNeverCrash_data() {
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("truncate");
    QTest::newRow("executable, each byte flipped") << true << false;
    QTest::newRow("executable, each length") << true << true;
    QTest::newRow("icon file, each byte flipped") << false << false;
    QTest::newRow("icon file, each length") << false << true;
}

void TestIconHandler::damagedFilesNeverCrash() {
    // Every damaged variant either loads (and its groups can be written out) or fails with
    // EStreamError; anything else (a crash, another exception) fails the test.
    QFETCH(bool, executable);
    QFETCH(bool, truncate);
    Layout layout;
    const QByteArray good = executable ? twoGroups(false).build(&layout)
                                       : icoFile({{16, 16, 0, 32, "abcd"}, {8, 8, 0, 1, "ef"}});
    // The executable's interesting part ends with its resource section.
    const qsizetype end = executable ? layout.groupData.at(1) + 20 : good.size();
    int loaded = 0;
    int failed = 0;
    for (qsizetype i = 0; i < end; ++i) {
        QByteArray bytes = good;
        if (truncate)
            bytes.truncate(i);
        else
            bytes[i] = char(bytes.at(i) ^ 0xff);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TIconHandler handler;
        try {
            handler.LoadFromStream(&buffer, executable);
            for (int g = 0; g < handler.Groups().size(); ++g)
                handler.groupAsIcon(g);
            ++loaded;
        } catch (const EStreamError&) {
            ++failed;
        }
    }
    // Some flips must fail. Cuts may all fail, so only flips must load at least once.
    QVERIFY(failed > 0);
    QVERIFY(loaded > 0 || truncate);
}

QTEST_MAIN(TestIconHandler)
#include "tst_iconhandler.moc"
