/*
 * Provides the shell services on Linux: file type names and icons from the MIME database and the
 * icon theme, a drawn shortcut overlay, opening paths and URLs, and starting programs. One
 * mutex-guarded ShellState holds the text lookup, the per-extension cache of names and icons, and
 * the generic icon. fileTypeName creates a cache entry and fileTypeIcon completes it. Lookups run
 * outside the lock, and the first result stored under the lock is the one every caller gets.
 * openFile hands Windows programs to startProgram, which runs them through the program that
 * wineProgram finds.
 */
#include "shell.h"

#include "base/errors.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// fileTypeName creates entries without an icon, so haveIcon tells an icon not looked up yet apart
// from a stored one.
struct TypeEntry {
    QString name;
    QIcon icon;
    bool haveIcon = false;
};

// The mutex guards all three fields. types is keyed by the lower-case extension, and the empty key
// stands for files without one.
struct ShellState {
    QMutex mutex;
    TTextLookup lookup;
    QHash<QString, TypeEntry> types; // by lower-case extension
    QIcon genericIcon;
};

ShellState& state() {
    static ShellState s;
    return s;
}

// The lookup is copied under the lock and called after releasing it, so the dictionary never runs
// while the mutex is held.
QString text(const QString& key, const QString& defaultText) {
    TTextLookup lookup;
    {
        QMutexLocker lock(&state().mutex);
        lookup = state().lookup;
    }
    return lookup ? lookup(key, defaultText) : defaultText;
}

QString message(const QString& key, const QString& defaultText, const QString& fileName) {
    QString m = text(key, defaultText);
    m.replace(QLatin1String("<FILE_NAME>"), fileName);
    return m;
}

// Pixmaps and theme icons need a GUI application; without one the icon functions give null icons.
bool haveGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// Both separators count, and the extension follows the last dot of the last component.
// "C:\\Dir.v2\\readme" gives an empty extension, "Setup.EXE" gives "exe", and ".bashrc" gives
// "bashrc".
QString extensionOf(const QString& fileName) {
    // The file name may be a Windows path; only its last component counts.
    const qsizetype slash = qMax(fileName.lastIndexOf('/'), fileName.lastIndexOf('\\'));
    const QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Matching by extension only means the file need not exist. No extension maps directly to
// application/octet-stream, which is the database's default type.
QMimeType mimeTypeForExtension(const QString& extension) {
    static const QMimeDatabase db;
    if (extension.isEmpty())
        return db.mimeTypeForName(QStringLiteral("application/octet-stream"));
    return db.mimeTypeForFile(QStringLiteral("file.") + extension, QMimeDatabase::MatchExtension);
}

// A default or invalid type, or an empty comment, gets the fallback text with <EXT> upper-cased.
// With no extension, trimmed() removes the space left around the empty placeholder.
QString typeNameOf(const QString& extension) {
    const QMimeType mime = mimeTypeForExtension(extension);
    QString name;
    if (mime.isValid() && !mime.isDefault())
        name = mime.comment();
    if (name.isEmpty())
        name = text(QStringLiteral("ShellUnknownFileType"), QStringLiteral("<EXT> 文件"))
                   .replace(QLatin1String("<EXT>"), extension.toUpper())
                   .trimmed();
    return name.left(PlatformShell::kMaxTypeNameLength);
}

// Draws a page outline whose upper right corner is cut off. For size 16: m = 2 and fold = 4, so
// the page spans x 3 to 13 and y 1 to 15, and the pen is 1 pixel wide.
QImage drawGenericIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = size / 8.0;
    const qreal fold = size / 4.0;
    QPainterPath page;
    page.moveTo(m * 1.5, m * 0.5);
    page.lineTo(size - m * 1.5 - fold, m * 0.5);
    page.lineTo(size - m * 1.5, m * 0.5 + fold);
    page.lineTo(size - m * 1.5, size - m * 0.5);
    page.lineTo(m * 1.5, size - m * 0.5);
    page.closeSubpath();
    p.setPen(QPen(QColor(96, 96, 96), qMax(1.0, size / 16.0)));
    p.setBrush(Qt::white);
    p.drawPath(page);
    return image;
}

// Covers every size the source offers, plus 16 and 32 pixels. Sizes for which the source gives a
// null pixmap are skipped, so a null source leaves `icon` unchanged.
void addSizes(QIcon& icon, const QIcon& source, const std::function<QImage(QImage)>& change) {
    QList<QSize> sizes = source.availableSizes();
    for (int s : {16, 32})
        if (!sizes.contains(QSize(s, s)))
            sizes.append(QSize(s, s));
    for (const QSize& size : std::as_const(sizes)) {
        const QPixmap pixmap = source.pixmap(size);
        if (!pixmap.isNull())
            icon.addPixmap(QPixmap::fromImage(change(pixmap.toImage())));
    }
}

} // namespace

namespace PlatformShell {

void setTextLookup(TTextLookup lookup) {
    QMutexLocker lock(&state().mutex);
    state().lookup = std::move(lookup);
    // The generic icon does not depend on the language, so it is kept.
    state().types.clear(); // names may change with the language
}

// The theme's generic text icon is used when there is one, otherwise a drawn page at 16, 32 and 48
// pixels. It is built once under the lock and kept until clearCache.
QIcon genericFileIcon() {
    if (!haveGui())
        return QIcon();
    QMutexLocker lock(&state().mutex);
    if (state().genericIcon.isNull()) {
        QIcon icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
        if (icon.isNull())
            for (int size : {16, 32, 48})
                icon.addPixmap(QPixmap::fromImage(drawGenericIcon(size)));
        state().genericIcon = icon;
    }
    return state().genericIcon;
}

QString fileTypeName(const QString& fileName) {
    const QString extension = extensionOf(fileName);
    {
        // Fast path: a cached name is returned without querying the MIME database.
        QMutexLocker lock(&state().mutex);
        const auto it = state().types.constFind(extension);
        if (it != state().types.constEnd())
            return it->name;
    }
    // The database is queried outside the lock. If another thread inserts the same extension
    // meanwhile, its entry is kept, so all callers get the same name.
    const QString name = typeNameOf(extension);
    QMutexLocker lock(&state().mutex);
    auto it = state().types.find(extension);
    if (it == state().types.end())
        it = state().types.insert(extension, TypeEntry{name, QIcon(), false});
    return it->name;
}

QIcon fileTypeIcon(const QString& fileName) {
    if (!haveGui())
        return QIcon();
    const QString extension = extensionOf(fileName);
    // Makes sure the extension has a cache entry before its icon is read below.
    fileTypeName(fileName); // makes the cache entry
    {
        QMutexLocker lock(&state().mutex);
        const TypeEntry& entry = state().types[extension];
        if (entry.haveIcon)
            return entry.icon;
    }
    // Tries the type's own icon name, then its generic icon name, and last the generic file icon.
    const QMimeType mime = mimeTypeForExtension(extension);
    QIcon icon;
    if (mime.isValid() && !mime.isDefault()) {
        icon = QIcon::fromTheme(mime.iconName());
        if (icon.isNull())
            icon = QIcon::fromTheme(mime.genericIconName());
    }
    if (icon.isNull())
        icon = genericFileIcon();
    // Another thread may have stored an icon since the check above; the first one stored wins and
    // is returned.
    QMutexLocker lock(&state().mutex);
    TypeEntry& entry = state().types[extension];
    if (!entry.haveIcon) {
        entry.icon = icon;
        entry.haveIcon = true;
    }
    return entry.icon;
}

void clearCache() {
    QMutexLocker lock(&state().mutex);
    state().types.clear();
    state().genericIcon = QIcon();
}

// Converting to premultiplied ARGB lets the overlay be painted with alpha, whatever the input
// format. The box side is half the shorter side but at least 7. For 32x32: s = 16, the box is 15
// pixels wide from (0.5, 16.5), u = 1.875 and the arrow pen is 2.25 wide.
QImage withShortcutOverlay(const QImage& image) {
    if (image.isNull())
        return image;
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = result.width();
    const int h = result.height();
    const qreal s = qMax(7.0, qMin(w, h) * 0.5); // side of the arrow box
    QPainter p(&result);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offset puts the 1-pixel border on pixel centres, so it stays sharp.
    const QRectF box(0.5, h - s + 0.5, s - 1.0, s - 1.0);
    p.setPen(QPen(QColor(64, 64, 64), 1.0));
    p.setBrush(Qt::white);
    p.drawRect(box);
    // A bent arrow from the lower left up to the upper right of the box.
    const qreal u = box.width() / 8.0;
    QPainterPath arrow;
    arrow.moveTo(box.left() + 2 * u, box.bottom() - 1.5 * u);
    arrow.quadTo(box.left() + 2 * u, box.top() + 3 * u, box.right() - 3 * u, box.top() + 3 * u);
    p.setPen(QPen(QColor(0, 0, 160), qMax(1.0, u * 1.2), Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
    QPainterPath head;
    // A filled triangle at the curve's end that points right, its tip 1.2 u from the right edge.
    head.moveTo(box.right() - 1.2 * u, box.top() + 3 * u);
    head.lineTo(box.right() - 3.5 * u, box.top() + 1.0 * u);
    head.lineTo(box.right() - 3.5 * u, box.top() + 5.0 * u);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 160));
    p.drawPath(head);
    p.end();
    return result;
}

// Each size is drawn separately, so small and large pixmaps both get an arrow scaled to their own
// size.
QIcon withShortcutOverlay(const QIcon& icon) {
    QIcon result;
    if (!haveGui())
        return result;
    addSizes(result, icon, [](const QImage& image) { return withShortcutOverlay(image); });
    return result;
}

bool isWindowsProgram(const QString& fileName) {
    // extensionOf lower-cases, so "SETUP.EXE" is a Windows program, while "setup.exe.gz" is not.
    const QString extension = extensionOf(fileName);
    return extension == QLatin1String("exe") || extension == QLatin1String("com");
}

// setWineFolders replaces the whole list; an empty list leaves only the PATH search.
static QStringList& wineFolders() {
    static QStringList folders{QStringLiteral("/usr/lib/wine")};
    return folders;
}

// PATH is searched first, trying wine before wine64. Then each folder is searched in list order,
// trying wine64 before wine. The answer is an absolute path, or empty when nothing is found.
QString wineProgram() {
    for (const char* name : {"wine", "wine64"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    for (const QString& folder : wineFolders())
        for (const char* name : {"wine64", "wine"}) {
            const QFileInfo info(folder + QLatin1Char('/') + QString::fromLatin1(name));
            if (info.isFile() && info.isExecutable())
                return info.absoluteFilePath();
        }
    return QString();
}

void setWineFolders(const QStringList& folders) {
    wineFolders() = folders;
}

void openFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw EVexorError(message(QStringLiteral("ShellFileNotFound"),
                                  QStringLiteral("找不到文件 <FILE_NAME>"), path));
    // Only a regular file is started: a folder named "x.exe" is opened like any other folder.
    if (info.isFile() && isWindowsProgram(path)) {
        startProgram(info.absoluteFilePath());
        return;
    }
    // The desktop opens the file through a file URL built from the absolute path; if it reports
    // failure, ShellOpenFailed is thrown.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        throw EVexorError(message(QStringLiteral("ShellOpenFailed"),
                                  QStringLiteral("无法打开 <FILE_NAME>"), path));
}

void openFolder(const QString& path) {
    // A missing path and a path that is not a folder get the same not-found message.
    if (!QFileInfo(path).isDir())
        throw EVexorError(message(QStringLiteral("ShellFileNotFound"),
                                  QStringLiteral("找不到文件 <FILE_NAME>"), path));
    openFile(path);
}

void openUrl(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    // File URLs go through openFile, so they get its existence check and its handling of Windows
    // programs.
    if (u.isValid() && scheme == QLatin1String("file")) {
        openFile(u.toLocalFile());
        return;
    }
    static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("ftp"), QStringLiteral("mailto")};
    // Any scheme outside the list is refused, as is a string that does not parse in strict mode.
    // The scheme is compared in lower case, so "HTTPS:" passes.
    if (!u.isValid() || !allowed.contains(scheme) || !QDesktopServices::openUrl(u))
        throw EVexorError(message(QStringLiteral("ShellOpenFailed"),
                                  QStringLiteral("无法打开 <FILE_NAME>"), url));
}

void openMail(const QString& address) {
    const QString trimmed = address.trimmed();
    // The existing prefix is matched ignoring case and kept as written. A bare address gets
    // "mailto:" in front after trimming.
    if (trimmed.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        openUrl(trimmed);
    else
        openUrl(QStringLiteral("mailto:") + trimmed);
}

qint64 startProgram(const QString& program, const QStringList& arguments,
                    const QString& workingDirectory) {
    QString path = program;
    // A name without '/' is searched on PATH; "./tool" contains one and so resolves against the
    // current folder.
    if (!program.contains('/'))
        path = QStandardPaths::findExecutable(program);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        throw EVexorError(message(QStringLiteral("ShellFileNotFound"),
                                  QStringLiteral("找不到文件 <FILE_NAME>"), program));
    const QString absolute = info.absoluteFilePath();
    // Without a working directory, the program starts in its own folder.
    const QString directory = workingDirectory.isEmpty() ? info.absolutePath() : workingDirectory;

    QString executable = absolute;
    QStringList list = arguments;
    if (isWindowsProgram(absolute)) {
        executable = wineProgram();
        if (executable.isEmpty())
            throw EVexorError(message(
                QStringLiteral("ShellNoWine"),
                QStringLiteral("无法运行 Windows 程序 <FILE_NAME>：没有安装 wine"), program));
        // wine is the program that runs, and the Windows program's absolute path becomes its first
        // argument, ahead of the caller's arguments.
        list.prepend(absolute);
    } else if (!info.isExecutable()) {
        throw EVexorError(message(QStringLiteral("ShellStartFailed"),
                                  QStringLiteral("无法启动程序 <FILE_NAME>"), program));
    }
    qint64 pid = 0;
    // The detached process outlives this one. startDetached fills pid when the start succeeds.
    if (!QProcess::startDetached(executable, list, directory, &pid))
        throw EVexorError(message(QStringLiteral("ShellStartFailed"),
                                  QStringLiteral("无法启动程序 <FILE_NAME>"), program));
    return pid;
}

} // namespace PlatformShell
