/*
 * Answers --help, -h and --version when one of them is the only argument. The version is printed
 * from a compiled-in constant without starting Qt. Help builds a QCoreApplication and a data
 * module so that the settings' language file can supply the usage text, then prints it.
 */
#include "programswitches.h"

#include "base/errors.h"
#include "platform/folders.h"
#include "project/dmmain.h"
#include "project/setupdata.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#include "vexorversion.h"

namespace ProgramSwitches {

std::optional<int> run(int argc, char* argv[]) {
    // Any other argument count, such as "vexor -h project.vpr", returns none and leaves the
    // command line to the editor.
    if (argc != 2)
        return std::nullopt;
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    const bool version = std::strcmp(argv[1], "--version") == 0;
    if (!help && !version)
        return std::nullopt;
    if (version) {
        std::printf("vexor %s\n", VEXOR_VERSION);
        return 0;
    }
    // A core application needs no display, so help works on a bare terminal.
    QCoreApplication app(argc, argv);
    TdmMain dmMain;
    TSetupData& data = dmMain.SetupData();
    data.Settings().setProgramFolder(PlatformFolders::programFolder());
    // Only EVexorError is caught here; any other exception from loading the settings still
    // propagates.
    try {
        data.LoadSettings();
    } catch (const EVexorError&) {
        // The built-in texts then.
    }
    QString usage = data.GetText(
        QStringLiteral("GuiUsage"),
        QString::fromUtf8("用法：vexor [项目文件.vpr]#13#10"
                          "Vexor 安装程序制作工具：编辑安装项目并生成 Windows 安装程序。#13#10"
                          "给出项目文件时启动后打开它（所有参数以空格连接成一个路径）。#13#10"
                          "  --help                 显示本说明#13#10"
                          "  --version              显示版本#13#10"
                          "命令行打包见 vexor-build(1)。"));
    // Dictionary texts write line breaks as "#13#10"; both these and any CRLF become plain
    // newlines.
    usage.replace(QLatin1String("#13#10"), QLatin1String("\n"));
    usage.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    std::fputs(usage.toUtf8().constData(), stdout);
    // The usage text ends without a line break, so one is added.
    std::fputs("\n", stdout);
    return 0;
}

} // namespace ProgramSwitches
