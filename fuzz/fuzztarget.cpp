// One libFuzzer target: VEXOR_FUZZ_TARGET names its entry in FuzzEntries (fuzz/fuzzentries.h).
// A Violation (a broken round trip) aborts, so that libFuzzer keeps the input as a finding.

#include "fuzzentries.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

FuzzEntries::Entry g_entry = nullptr;

void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Some readers use Qt services that want an application object (file system, codecs).
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(quietMessages);
    g_entry = FuzzEntries::find(QStringLiteral(VEXOR_FUZZ_TARGET));
    if (!g_entry) {
        std::fprintf(stderr, "no fuzz entry named %s\n", VEXOR_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        g_entry(QByteArray(input.constData(), input.size()));
    } catch (const FuzzEntries::Violation& v) {
        std::fprintf(stderr, "fuzz finding (%s): %s\n", VEXOR_FUZZ_TARGET, v.what());
        std::abort();
    }
    return 0;
}
