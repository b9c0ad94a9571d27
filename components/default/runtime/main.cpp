// Windows setup runtime of the default setup component. This build answers "/?" with its
// version and the size of its setup data resource; installing comes with the container reader.
#include "version.h"

#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace {

// Size of the named RCDATA resource that points at the appended setup data; -1 if missing.
long setupDataResourceSize() {
    HRSRC resource = FindResourceW(nullptr, L"SETUPDATA", MAKEINTRESOURCEW(10));
    return resource ? long(SizeofResource(nullptr, resource)) : -1;
}

void printVersion() {
    std::printf("Vexor Setup %s (zlib %s)\n", VEXOR_SETUP_VERSION, zlibVersion());
    std::printf("SETUPDATA resource: %ld bytes\n", setupDataResourceSize());
    std::printf("Usage: Setup.exe [/?]\n");
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && (std::strcmp(argv[1], "/?") == 0 || std::strcmp(argv[1], "-?") == 0)) {
        printVersion();
        return 0;
    }
    printVersion();
    std::fprintf(stderr, "This setup program carries no installer yet.\n");
    return 1;
}
