/*
 * Turns the server program's arguments and standard input into a TServerResult. RunServerOperation
 * first has parse fill a TCall and check the options each operation needs. It then answers caption
 * and init itself, or hands execute, screenshot and compile to their helpers. Settings arrive as
 * UTF-8 text on stdin; init and execute print settings back, while screenshot and compile write a
 * file and print its path. Every failure becomes a nonzero exit code and a message in the call's
 * language, with its placeholder filled in. NeedsWidgets lets the caller decide before any of this
 * whether widgets are needed.
 */
#include "serveroperations.h"

#include "defaultsettings.h"
#include "fmdefaultsetup.h"
#include "platform/componentprotocol.h"
#include "servertexts.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace {

// The parsed command line; languageId stays -1 until a valid --language value is read.
struct TCall {
    QString operation;
    int languageId = -1;
    QString objects;
    QString output;
};

// Reads the operation name, then option/value pairs; a name without a value, an unknown option, or
// a language that is not a non-negative integer rejects the call. For example "compile --language
// 1033 --output a.bin" passes, but "execute --language 1033" fails because --objects is missing. A
// repeated option keeps its last value.
bool parse(const QStringList& arguments, TCall& call) {
    if (arguments.isEmpty())
        return false;
    call.operation = arguments.first();
    for (qsizetype i = 1; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size())
            return false;
        const QString& name = arguments[i];
        const QString& value = arguments[i + 1];
        if (name == QLatin1String(ComponentProtocol::LanguageOption)) {
            bool ok = false;
            call.languageId = value.toInt(&ok);
            if (!ok || call.languageId < 0)
                return false;
        } else if (name == QLatin1String(ComponentProtocol::ObjectsOption)) {
            call.objects = value;
        } else if (name == QLatin1String(ComponentProtocol::OutputOption)) {
            call.output = value;
        } else {
            return false;
        }
    }
    // Every operation requires --language.
    if (call.languageId < 0)
        return false;
    // caption and init need no file options; options they do not use are still accepted.
    if (call.operation == QLatin1String(ComponentProtocol::Caption) ||
        call.operation == QLatin1String(ComponentProtocol::Init))
        return true;
    if (call.operation == QLatin1String(ComponentProtocol::Execute))
        return !call.objects.isEmpty();
    if (call.operation == QLatin1String(ComponentProtocol::Compile) ||
        call.operation == QLatin1String("screenshot"))
        return !call.output.isEmpty();
    return false;
}

// Exit code 1 with empty stdout; the <FILE_NAME> placeholder takes the file's name.
TServerResult failure(int languageId, TServerText id, const QString& fileName) {
    return {1, {}, ServerText(id, languageId).replace(QLatin1String("<FILE_NAME>"), fileName)};
}

// Blank or whitespace-only input starts from the language's defaults instead of being parsed.
TDefaultSettings startingSettings(const QString& text, int languageId) {
    return text.trimmed().isEmpty() ? TDefaultSettings::Defaults(languageId)
                                    : TDefaultSettings::Parse(text);
}

// Reads the objects file as UTF-8 to build the dialog's optional items. An unreadable file fails
// before any dialog is shown.
TServerResult execute(const TCall& call, const QByteArray& input) {
    QFile objects(call.objects);
    if (!objects.open(QIODevice::ReadOnly))
        return failure(call.languageId, TServerText::CannotRead, call.objects);
    const QStringList items = TfmDefaultSetup::OptionalItems(QString::fromUtf8(objects.readAll()));

    TfmDefaultSetup dialog(startingSettings(QString::fromUtf8(input), call.languageId), items,
                           call.languageId);
    // The zero-delay timer fires only once exec's event loop runs, so the dialog is closed right
    // after it opens. Any other value leaves the dialog to the user.
    const QByteArray automatic = qgetenv("VEXORSETUP_DIALOG");
    if (automatic == "accept")
        QTimer::singleShot(0, &dialog, &QDialog::accept);
    else if (automatic == "cancel")
        QTimer::singleShot(0, &dialog, &QDialog::reject);
    // Cancel echoes the input bytes unchanged, so the caller keeps its settings; both outcomes
    // exit 0.
    if (dialog.exec() != QDialog::Accepted)
        return {0, input, {}};
    return {0, dialog.settings().ToText().toUtf8(), {}};
}

TServerResult screenshot(const TCall& call, const QByteArray& input) {
    // A sample optional item, so that the picture shows the whole dialog.
    const QString sample = IsChineseLanguage(call.languageId)
                               ? QString::fromUtf8("ID=1#13#10Caption=帮助文档#13#10Type=可选包")
                               : QStringLiteral("ID=1#13#10Caption=Help#13#10Type=Package");
    TfmDefaultSetup dialog(startingSettings(QString::fromUtf8(input), call.languageId),
                           TfmDefaultSetup::OptionalItems(sample), call.languageId);
    // Showing the dialog and processing events lets it lay out and paint before grab captures it.
    dialog.show();
    QApplication::processEvents();
    if (!dialog.grab().save(call.output, "PNG"))
        return failure(call.languageId, TServerText::CannotWrite, call.output);
    return {0, call.output.toUtf8() + '\n', {}};
}

// Parses the input even when it is blank, without the defaults fallback, and encodes it for the
// language. A failed open, a short write and a failed flush all report CannotWrite.
TServerResult compile(const TCall& call, const QByteArray& input) {
    const std::vector<std::uint8_t> block =
        TDefaultSettings::Parse(QString::fromUtf8(input)).ToBlock(call.languageId);
    QFile file(call.output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(block.data()), qint64(block.size())) !=
            qint64(block.size()) ||
        !file.flush())
        return failure(call.languageId, TServerText::CannotWrite, call.output);
    // Prints the written path followed by a newline.
    return {0, call.output.toUtf8() + '\n', {}};
}

} // namespace

// Only execute and screenshot build widgets; an empty argument list needs none.
bool NeedsWidgets(const QStringList& arguments) {
    return !arguments.isEmpty() &&
           (arguments.first() == QLatin1String(ComponentProtocol::Execute) ||
            arguments.first() == QLatin1String("screenshot"));
}

TServerResult RunServerOperation(const QStringList& arguments, const QByteArray& input) {
    TCall call;
    if (!parse(arguments, call)) {
        // When parse failed before reading a valid language, the usage text falls back to 2052,
        // which selects the Chinese texts. Exit code 2 sets bad arguments apart from file
        // failures, which use 1.
        const int language = call.languageId < 0 ? 2052 : call.languageId;
        return {2,
                {},
                ServerText(TServerText::BadArguments, language)
                    .replace(QLatin1String("<PROGRAM>"), QStringLiteral("vexorsetup-default"))};
    }
    if (call.operation == QLatin1String(ComponentProtocol::Caption))
        return {0, ServerText(TServerText::Caption, call.languageId).toUtf8() + '\n', {}};
    if (call.operation == QLatin1String(ComponentProtocol::Init)) {
        // Non-blank settings pass through byte for byte; defaults are produced only when none were
        // given.
        if (!QString::fromUtf8(input).trimmed().isEmpty())
            return {0, input, {}};
        return {0, TDefaultSettings::Defaults(call.languageId).ToText().toUtf8(), {}};
    }
    if (call.operation == QLatin1String(ComponentProtocol::Execute))
        return execute(call, input);
    if (call.operation == QLatin1String("screenshot"))
        return screenshot(call, input);
    // Only compile can reach this point, since parse accepts no other operation name.
    return compile(call, input);
}
