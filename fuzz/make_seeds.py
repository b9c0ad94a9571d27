#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/) and the inputs of the two
findings that were mended before the fuzz targets existed (tests/data/regressions/<target>/).

The seeds are small, well-formed examples of each format, taken from tests/data and the shipped
files or written from the format descriptions in docs/. They are checked in; run this script
again (python3 fuzz/make_seeds.py) only to change them. The executable seed needs the mingw-w64
cross compiler; without it the checked-in one is kept.
"""
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")
REGRESSIONS = os.path.join(ROOT, "tests", "data", "regressions")


def put(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def seed(target, name, data):
    put(os.path.join(CORPUS, target), name, data)


def regression(target, name, data):
    put(os.path.join(REGRESSIONS, target), name, data)


def read(*parts):
    with open(os.path.join(ROOT, *parts), "rb") as f:
        return f.read()


# --- table snapshot (docs/table-snapshot.md) ---------------------------------------------------

def snapshot(fields, rows):
    """fields: (type code, size, name bytes); rows: lists of values (None = null)."""
    out = b"VXTB" + struct.pack("<HHI", 1, 0, len(fields))
    for code, size, name in fields:
        out += struct.pack("<BIH", code, size, len(name)) + name
    out += struct.pack("<I", len(rows))
    for row in rows:
        nulls = bytearray((len(fields) + 7) // 8)
        for i, v in enumerate(row):
            if v is None:
                nulls[i // 8] |= 1 << (i % 8)
        out += bytes(nulls)
        for (code, _, _), v in zip(fields, row):
            if v is None:
                continue
            if code == 1:
                out += struct.pack("<i", v)
            elif code == 2:
                out += struct.pack("<B", 1 if v else 0)
            else:
                out += struct.pack("<I", len(v)) + v
    return out + struct.pack("<I", zlib.crc32(out) & 0xFFFFFFFF)


EXAMPLE_FIELDS = [(1, 0, b"id"), (2, 0, b"on"), (3, 8, b"name"), (4, 0, b"Text")]
EXAMPLE_SNAPSHOT = snapshot(EXAMPLE_FIELDS, [[7, True, "新".encode(), None],
                                             [None, None, None, None]])


# --- project file (docs/project-file.md) -------------------------------------------------------

def section(data):
    return struct.pack("<i", len(data)) + data


# --- setup container (docs/container.md, docs/volumes.md) --------------------------------------

MASK = 0xFFFFFFFF


def text_item(data):
    return struct.pack("<I", len(data) ^ MASK) + data


def block_item(data):
    return struct.pack("<I", len(data)) + data


def settings_block(entries):
    out = b"VXSB" + struct.pack("<HH", 1, len(entries))
    for key, value in entries:
        out += struct.pack("<H", len(key)) + key + struct.pack("<I", len(value)) + value
    return out + struct.pack("<I", zlib.crc32(out) & 0xFFFFFFFF)


COMPONENT_BLOCK = settings_block([(b"Title", "演示".encode()), (b"DefaultFolder", b"<INSTALL>"),
                                  (b"AllowChangeFolder", b"True")])


def container(records):
    opening = (text_item(b"ID=1\tPARENT_ID=0\tNAME=App\tLANGUAGE=0\tVISIBLE=True\tDEFAULT=True\t"
                         b"CUSTOMIZABLE=False\r\n")
               + text_item(b"1\t<INSTALL>\t12\r\n")
               + block_item(COMPONENT_BLOCK)
               + text_item(b"AnsiCodePage=936\r\nAppName=Demo\r\nRunBeforeInstall=0\r\n")
               + text_item(b""))
    return opening + b"".join(records) + text_item(b"END")


RECORDS = [
    text_item(b"OBJECT_TYPE=FOLDER\r\nPACKAGE_ID=1\r\nID=1002\r\nFOLDER=<INSTALL>\\bin\r\n"
              b"OPTION=0\r\nReadOnly=False\r\nHidden=False"),
    text_item(b"OBJECT_TYPE=FILE\r\nPACKAGE_ID=1\r\nID=1009\r\nDESTINATION=<INSTALL>\\a.txt\r\n"
              b"VISIBLE=True\r\nREADONLY=False\r\nUNINSTALL=True\r\nREGISTER=False\r\n"
              b"REPLACE_OPTION=0\r\nFILE_AGE=1234567") + text_item(b"hello"),
    text_item(b"OBJECT_TYPE=SHORTCUT\r\nPACKAGE_ID=1\r\nID=1010\r\nDESTINATION=<DESKTOP>\\A.lnk\r\n"
              b"TARGET=<INSTALL>\\a.txt\r\nICON_FILE=\r\nICON_INDEX=0\r\nPARAMS="),
    text_item(b"OBJECT_TYPE=REGISTRY\r\nPACKAGE_ID=1\r\nID=1011\r\nROOT=HKEY_CURRENT_USER\r\n"
              b"KEY=Software\\Demo\r\nVALUES=Name=STRING:x#13#10Count=INTEGER:3#13#10"),
    text_item(b"OBJECT_TYPE=COMMAND\r\nPACKAGE_ID=1\r\nID=1012\r\nTYPE=0\r\nEXECUTE_TYPE=0\r\n"
              b"FILE_NAME=<INSTALL>\\a.txt\r\nPARAMS=\r\nHIDDEN=False"),
]

# What only the install planner goes into: runtimes, a text processing command, a database with
# its script, a COM+ application and component.
PLAN_RECORDS = RECORDS + [
    text_item(b"OBJECT_TYPE=BDEALIAS\r\nPACKAGE_ID=1\r\nID=1013\r\nALIAS_NAME=Sales\r\n"
              b"DRIVE_NAME=STANDARD\r\nUNINSTALL=True\r\nPARAMS=PATH=<INSTALL>\\data#13#10"),
    text_item(b"OBJECT_TYPE=MDAC\r\nPACKAGE_ID=1\r\nID=1014\r\nAUTO_DETECT=True\r\n"
              b"VERSION=2.8\r\nINCLUDE_FILE=False"),
    text_item(b"OBJECT_TYPE=COMMAND\r\nPACKAGE_ID=1\r\nID=1015\r\nTYPE=3\r\nEXECUTE_TYPE=1\r\n"
              b"FILE_NAME=<INSTALL>\\a.txt\r\nPARAMS=NAME=<INSTALL>|X=1\r\nHIDDEN=True"),
    text_item(b"OBJECT_TYPE=MSDB\r\npackage_id=1\r\nid=1016\r\nname=Sales\r\ntype=1\r\nsource=\r\n"
              b"DataName=\r\nLogName=\r\nSelectDBPath=False\r\nDataFile=Sales.mdf\r\n"
              b"LogFile=Saleslog.ldf\r\nscript=True"),
    text_item(b"CREATE TABLE t (a int)\r\nGO\r\nINSERT INTO t VALUES (1)"),
    text_item(b"OBJECT_TYPE=MTS_APP\r\npackage_id=1\r\nid=1017\r\nname=Shop\r\ndescription=\r\n"
              b"authentication=4\r\nshutdownafter=3\r\nrunforever=False\r\n"
              b"SecurityEnabled=False\r\nActivation=Local\r\n"),
    text_item(b"OBJECT_TYPE=MTS_COMPONENT\r\nAPPLICATION=Shop\r\nProgID=Shop.Order\r\n"
              b"transaction=0\r\ndescription=\r\nsecurityenabled=False\r\n"),
]

FAKE_IMAGE = b"MZ" + bytes(62)


def setup_file(logical_container):
    data = FAKE_IMAGE + zlib.compress(logical_container, 1)
    return data + struct.pack("<II", len(FAKE_IMAGE), len(data))


def main():
    # Project files: the golden sample and a blank project's sections.
    seed("projectfile", "sample.vpr", read("tests", "data", "projects", "sample.vpr"))

    # Table snapshots: the documented example and an empty table.
    seed("snapshot", "example.vxtb", EXAMPLE_SNAPSHOT)
    seed("snapshot", "empty.vxtb", snapshot([(1, 0, b"ID"), (3, 255, b"Name")], []))

    # Language files: the head of the shipped English file, and an ANSI one.
    english = read("languages", "English.txt").split(b"\r\n")
    seed("language", "english-head.txt", b"\r\n".join(english[:24]) + b"\r\n")
    seed("language", "ansi.txt", "[DisplayName]=简体中文\r\n[FontName]=宋体\r\n[FontCharset]=134\r\n"
         "[FontSize]=9\r\n[LanguageID]=2052\r\nTfmMain.Caption=主窗口#13#10第二行\r\n".encode("gbk"))

    # INI files: the shipped ones, a Config.ini of the program, a UTF-8 one.
    seed("ini", "vexor.ini", read("Vexor.ini"))
    seed("ini", "descriptor.ini", read("components", "default", "VexorSetup.Default.ini"))
    seed("ini", "config.ini", b"[Options]\r\nLanguage=English.txt\r\nSize=$1F\r\n; comment\r\n\r\n"
         b"[Recent]\r\nFile1=/home/a/x.vpr\r\n")
    seed("ini", "utf8.ini", b"\xEF\xBB\xBF[S]\r\nK=" + "中文😀".encode() + b"\r\n")

    # .reg files: REGEDIT4 in the code page and version 5 in UTF-16LE.
    reg4 = ("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Demo]\r\n@=\"默认\"\r\n"
            "\"Name\"=\"a \\\"b\\\" \\\\c\"\r\n\"Count\"=dword:0000001f\r\n\"Bin\"=hex:01,02,ff\r\n"
            "\"Path\"=hex(2):25,00,41,00,25,00,00,00\r\n\"Multi\"=hex(7):61,00,00,00,00,00\r\n"
            "\"Long\"=hex:00,01,02,\\\r\n  03,04\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
            "[HKCU\\Software\\Demo\\Sub]\r\n\"Gone\"=-\r\n")
    seed("reg", "regedit4.reg", reg4.encode("gbk"))
    reg5 = reg4.replace("REGEDIT4", "Windows Registry Editor Version 5.00")
    seed("reg", "version5.reg", b"\xFF\xFE" + reg5.encode("utf-16-le"))

    # Wine registry hive.
    hive = ("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
            "[Software\\\\Classes\\\\.txt] 1700000000\n#time=1d9f0c2b3a4e5f6\n@=\"txtfile\"\n\n"
            "[Software\\\\ODBC\\\\ODBC.INI\\\\Demo] 1700000000\n\"Driver\"=\"C:\\\\x\\\\y.dll\"\n"
            "\"Port\"=dword:00000599\n\"Bin\"=hex:01,02,\\\n  03\n\"Multi\"=hex(7):61,00,00,00,00,00\n"
            "\"Expand\"=str(2):\"%SystemRoot%\\\\a\"\n\"Uni\"=\"\\x4e2d\"\n\n"
            "[Software\\\\Link] 1700000000\n#link\n\"SymbolicLinkValue\"=hex(6):5c,00,52,00\n")
    seed("winehive", "system.reg", hive.encode())

    # Executables and icons: an icon file and a small DLL with icon groups and exports.
    w = h = 16
    bih = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, w * h * 4 + 4 * h, 0, 0, 0, 0)
    pixels = b"".join(struct.pack("<BBBB", (x * 16) & 255, (y * 16) & 255, 128, 255)
                      for y in range(h) for x in range(w))
    image = bih + pixels + bytes(4 * h)
    ico = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, len(image),
                                                     22) + image
    seed("peicons", "icon.ico", ico)
    dll = os.path.join(CORPUS, "peicons", "icons-exports.dll")
    if shutil.which("x86_64-w64-mingw32-gcc"):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "a.ico"), "wb") as f:
                f.write(ico)
            with open(os.path.join(tmp, "r.rc"), "w") as f:
                f.write('1 ICON "a.ico"\n2 ICON "a.ico"\n')
            with open(os.path.join(tmp, "m.c"), "w") as f:
                f.write("__declspec(dllexport) int DllRegisterServer(void) { return 0; }\n"
                        "int start(void) { return 0; }\n")
            subprocess.run(["x86_64-w64-mingw32-windres", "r.rc", "-O", "coff", "-o", "r.o"],
                           cwd=tmp, check=True)
            subprocess.run(["x86_64-w64-mingw32-gcc", "-Os", "-s", "-nostdlib", "-shared",
                            "-Wl,-e,start", "-Wl,--no-insert-timestamp", "m.c", "r.o", "-o",
                            "t.dll"], cwd=tmp, check=True)
            shutil.copy(os.path.join(tmp, "t.dll"), dll)

    # Built setups: a whole one-file setup (first byte even) and inflated containers (odd), one
    # cut into two volumes.
    full = container(RECORDS)
    seed("setup", "setup-file", b"\x00" + setup_file(full))
    seed("setup", "container", b"\x01\xff" + full)
    seed("setup", "container-two-volumes", b"\x01\x08" + full)
    seed("setup", "container-empty", b"\x01\xff" + container([]))

    # The install planner: inflated containers.
    seed("installplan", "container", container(PLAN_RECORDS))
    seed("installplan", "container-empty", container([]))

    # Setup component output: descriptor, NUL, settings block.
    descriptor = read("components", "default", "VexorSetup.Default.ini")
    seed("component", "default", descriptor + b"\x00" + COMPONENT_BLOCK)
    seed("component", "settings-text", descriptor + b"\x00" +
         "Title=演示\r\nWelcomeText=欢迎#13#10第二行\r\nAllowChangeFolder=True\r\n".encode())

    # A project read as a stream (odd length) whose first section claims 2 GB: the reader
    # allocated the whole claimed length before reading.
    regression("projectfile", "stream-section-claims-2gb", b"\xff\xff\xff\x7f" + b"P")

    # The two findings mended before the fuzz targets existed.
    # A field name that is not UTF-8: read with every bad byte as U+FFFD it became three times as
    # long and was saved longer than a name may be, so the saved snapshot could not be read.
    regression("snapshot", "field-name-not-utf8.vxtb",
               snapshot([(3, 50, b"Na" + b"\xff" * 100)], [[b"ok"]]))
    # An INI file (UTF-8 with its mark) whose text, in the code page, begins with the bytes of
    # that mark ("锘俊" is EF BB BF A1 in GBK): saved in the code page it was read back as UTF-8
    # and changed.
    regression("ini", "code-page-bytes-like-byte-order-mark.ini",
               b"\xEF\xBB\xBF" + "锘俊\r\n[S]\r\nK=1\r\n".encode())


if __name__ == "__main__":
    main()
