/*
 * Turns the command-line build's arguments into TBuildOptions. parse() resets its state and
 * answers --help or --version at once. Otherwise it separates options from positional arguments
 * and passes each value to setValue() for checking. It then requires exactly one project file and
 * runs checkSigning(). Every failure goes through fail(), which stores one dictionary message with
 * <ARG> filled in; usage() takes the help text from the same dictionary.
 */
#include "buildarguments.h"

#include "project/settings.h"
#include "project/volumesizetext.h"

namespace {

constexpr int kMaxThreads = TSettings::kMaxCompressionThreads;

const QString optOutput = QStringLiteral("--output");
const QString optVolumeSize = QStringLiteral("--volume-size");
const QString optCompression = QStringLiteral("--compression");
const QString optThreads = QStringLiteral("--threads");
const QString optSetup = QStringLiteral("--setup");
const QString optQuiet = QStringLiteral("--quiet");
const QString optJson = QStringLiteral("--json");
const QString optSignCert = QStringLiteral("--sign-cert");
const QString optSignKey = QStringLiteral("--sign-key");
const QString optSignPkcs12 = QStringLiteral("--sign-pkcs12");
const QString optSignPasswordEnv = QStringLiteral("--sign-password-env");
const QString optTimestampUrl = QStringLiteral("--timestamp-url");

// Each option listed here needs a value; --quiet and --json are flags and are handled before this
// is asked.
bool takesValue(const QString& option) {
    return option == optOutput || option == optVolumeSize || option == optCompression ||
           option == optThreads || option == optSetup || option == optSignCert ||
           option == optSignKey || option == optSignPkcs12 || option == optSignPasswordEnv ||
           option == optTimestampUrl;
}

// An environment variable's name: a letter or "_", then letters, digits and "_".
bool isVariableName(const QString& name) {
    // A digit fails only at position 0, so "_A1" passes and "1A" fails; an empty name skips the
    // loop and fails below.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                            (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            c == QLatin1Char('_');
        if (!letter && !(i > 0 && c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    return !name.isEmpty();
}

} // namespace

TBuildArguments::TBuildArguments(TTextLookup text) : m_text(std::move(text)) {}

// Without a lookup the built-in default is used as is.
QString TBuildArguments::text(const char* key, const char* defaultText) const {
    const QString def = QString::fromUtf8(defaultText);
    return m_text ? m_text(QString::fromLatin1(key), def) : def;
}

bool TBuildArguments::fail(const char* key, const char* defaultText, const QString& argument) {
    m_error = text(key, defaultText);
    // Returns false so that callers can return its result directly.
    m_error.replace(QLatin1String("<ARG>"), argument);
    return false;
}

bool TBuildArguments::parse(const QStringList& arguments) {
    // Cleared first, so one object can parse several argument lists.
    m_options = TBuildOptions();
    m_seen.clear();
    m_error.clear();

    // Searched across the whole list, so "--help" wins even after "--" or as another option's
    // value, and it wins over --version.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        m_options.help = true;
        return true;
    }
    if (arguments.contains(QStringLiteral("--version"))) {
        m_options.version = true;
        return true;
    }

    QStringList positional;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        // A lone "-" and everything after "--" are positional.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            positional.append(arg);
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        QString option = arg;
        std::optional<QString> value;
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        // Only "--" options split at the first "="; "--output=" yields an empty value, which
        // setValue() refuses, and "-x=1" stays whole and is unknown.
        if (arg.startsWith(QLatin1String("--")) && eq > 0) {
            option = arg.left(eq);
            value = arg.mid(eq + 1);
        }
        // Repeats are found by option name, so "--output a --output=b" fails.
        if (m_seen.contains(option))
            return fail("CliRepeatedOption", "选项 <ARG> 重复出现", option);
        // A flag given a value, such as "--quiet=1", falls through to the unknown-option message
        // with the whole argument.
        if ((option == optQuiet || option == optJson) && !value) {
            m_seen.append(option);
            (option == optQuiet ? m_options.quiet : m_options.json) = true;
            continue;
        }
        if (!takesValue(option))
            return fail("CliUnknownOption", "未知的选项：<ARG>", arg);
        m_seen.append(option);
        // The next argument is taken as the value even if it starts with "-": "--output --quiet"
        // sets the output path to "--quiet".
        if (!value) {
            if (i + 1 >= arguments.size())
                return fail("CliMissingValue", "选项 <ARG> 缺少取值", option);
            value = arguments.at(++i);
        }
        if (!setValue(option, *value))
            return false;
    }

    if (positional.isEmpty())
        return fail("CliMissingProject", "缺少项目文件", QString());
    if (positional.size() > 1)
        return fail("CliExtraArgument", "多余的参数：<ARG>", positional.at(1));
    m_options.projectFile = positional.first();
    // An empty positional argument, such as "", counts as no project.
    if (m_options.projectFile.isEmpty())
        return fail("CliMissingProject", "缺少项目文件", QString());
    return checkSigning();
}

bool TBuildArguments::checkSigning() {
    const TSigningOptions& s = m_options.signing;
    // A PKCS#12 file excludes a certificate or key file.
    if (!s.pkcs12File.isEmpty() && (!s.certificateFile.isEmpty() || !s.keyFile.isEmpty()))
        return fail("CliSignBothKinds", "--sign-pkcs12 不能与 --sign-cert、--sign-key 同时使用",
                    QString());
    // Without PKCS#12, the certificate and key must be given together; giving only one of them
    // fails.
    if (s.pkcs12File.isEmpty() && s.certificateFile.isEmpty() != s.keyFile.isEmpty())
        return fail("CliSignCertAndKey", "--sign-cert 与 --sign-key 必须同时指定", QString());
    // The password variable and the timestamp URL need a signing kind; when both are given, the
    // message names --sign-password-env.
    if (!s.isSet() && (!s.passwordVariable.isEmpty() || !s.timestampUrl.isEmpty()))
        return fail("CliSignNothing", "选项 <ARG> 只能与签名选项一起使用",
                    s.passwordVariable.isEmpty() ? optTimestampUrl : optSignPasswordEnv);
    return true;
}

bool TBuildArguments::setValue(const QString& option, const QString& value) {
    // Applies to every value option and guarantees that value.at(0) below exists.
    if (value.isEmpty())
        return fail("CliMissingValue", "选项 <ARG> 缺少取值", option);
    if (option == optOutput) {
        m_options.outputPath = value;
    } else if (option == optSetup) {
        m_options.setupClassName = value;
    } else if (option == optSignCert) {
        m_options.signing.certificateFile = value;
    } else if (option == optSignKey) {
        m_options.signing.keyFile = value;
    } else if (option == optSignPkcs12) {
        m_options.signing.pkcs12File = value;
    } else if (option == optSignPasswordEnv) {
        // The name of a variable, never the password itself.
        if (!isVariableName(value))
            return fail("CliBadVariableName", "--sign-password-env 需要环境变量的名称：<ARG>",
                        value);
        m_options.signing.passwordVariable = value;
    } else if (option == optTimestampUrl) {
        m_options.signing.timestampUrl = value;
    } else if (option == optCompression) {
        // Exactly one character from 0 to 3, so "02" and "+1" are refused.
        if (value.size() != 1 || value.at(0) < QLatin1Char('0') || value.at(0) > QLatin1Char('3'))
            return fail("CliBadCompression", "压缩率必须是 0 到 3 之间的整数：<ARG>", value);
        m_options.compressionLevel = value.at(0).digitValue();
    } else if (option == optThreads) {
        bool ok = false;
        const int threads = value.toInt(&ok);
        // A leading "+" is refused here whatever toInt() makes of it; negative counts fail the
        // range check.
        if (!ok || threads < 0 || threads > kMaxThreads || value.at(0) == QLatin1Char('+'))
            return fail("CliBadThreads",
                        "线程数必须是 0 到 256 之间的整数（0 = 每个处理器核心一个）：<ARG>", value);
        m_options.threads = threads;
    } else if (option == optVolumeSize) {
        const std::optional<qint64> size = ParseVolumeSizeText(value);
        // Zero passes and stands for a single file; only unreadable or negative sizes fail.
        if (!size || *size < 0)
            return fail("CliBadVolumeSize", "分卷大小错误：<ARG>", value);
        m_options.volumeSize = *size;
    }
    return true;
}

QString TBuildArguments::usage() const {
    QString usage = text(
        "CliUsage", "用法：vexor-build 项目文件.vpr [选项]#13#10"
                    "  --output 路径          以 .exe 结尾时生成单一文件，否则生成分卷文件夹#13#10"
                    "                         （默认：项目的输出文件夹）#13#10"
                    "  --volume-size 大小     分卷大小，如 650m、1,457,664、2G；0 = 单一文件#13#10"
                    "  --compression 0-3      压缩率：0 不压缩，1 最快，2 默认，3 最大#13#10"
                    "  --threads N            压缩用的线程数，0 = 每个处理器核心一个#13#10"
                    "                         （默认：设置 CompressionThreads，未设置时为 0）#13#10"
                    "  --setup 类名           安装组件的类名，如 VexorSetup.Default#13#10"
                    "  --quiet                不显示进度#13#10"
                    "  --json                 在标准输出上输出一份 JSON "
                    "结果（输出文件、大小、用时、警告）#13#10"
                    "  --sign-cert 文件       签名用的证书（与 --sign-key 一起）#13#10"
                    "  --sign-key 文件        证书的私钥#13#10"
                    "  --sign-pkcs12 文件     签名用的 PKCS#12 文件（代替证书和私钥）#13#10"
                    "  --sign-password-env 名称  存放私钥或 PKCS#12 密码的环境变量名#13#10"
                    "  --timestamp-url 地址   签名时间戳服务器（RFC 3161）#13#10"
                    "  --help                 显示本说明#13#10"
                    "  --version              显示版本#13#10"
                    "退出码：0 成功，1 打包或签名失败、被取消，2 参数错误");
    // A dictionary value has its line breaks expanded already; the built-in default does not.
    usage.replace(QLatin1String("#13#10"), QLatin1String("\n"));
    // After both replacements only "\n" separates the lines, whichever source the text came from.
    usage.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return usage;
}
