#!/usr/bin/env python3
"""Writes src/text/gbk_table.cpp: both directions of Windows code page 936.

Run by hand on a Linux machine with glibc (its iconv knows CP936) when the table is to change:

    python3 scripts/gen_cp936.py > src/text/gbk_table.cpp

The rules, in the order they are applied:

1. Assigned two-byte codes (lead 0x81-0xFE, trail 0x40-0xFE without 0x7F): the character glibc's
   iconv gives for the code in CP936, which is GBK with Microsoft's choices for the few codes where
   GB2312 fonts and Windows disagree (A1A4 is U+00B7, A1AA is U+2014).
2. The single byte 0x80 is the euro sign U+20AC, and U+20AC is written as that byte, never as a
   two-byte code.
3. The three user-defined areas, which iconv leaves unmapped, are mapped as Windows maps them (and
   as GB18030 does): to the private-use characters from U+E000 on, consecutively, area by area,
   lead byte by lead byte, trail byte by trail byte:
       AAA1-AFFE  (6 rows x 94)  -> U+E000-U+E233
       F8A1-FEFE  (7 rows x 94)  -> U+E234-U+E4C5
       A140-A7A0  (7 rows x 96, trails 40-7E and 80-A0) -> U+E4C6-U+E765
   No code in these areas is assigned in rule 1; the script stops if one is.
4. The 255 codes left over, which GBK leaves unassigned among its symbols (A2AB-A2B0, A2E3, ...,
   A9F0-A9FE), at the end of GB2312's last row (D7FA-D7FE) and in FE50-FEA0, are mapped by
   Windows (as by GB18030) to the next private-use characters, U+E766-U+E864, in code order.
   So every two-byte code of lead 0x81-0xFE and trail 0x40-0xFE without 0x7F has a character.
5. A trail byte 0x7F or 0xFF, and a lead byte 0x80 or 0xFF, form no two-byte code (0 in the
   table). Windows reads a lone 0xFF as U+F8F5; the text layer keeps it a broken byte (U+FFFD),
   as it treats every byte that starts no character, and writes U+F8F5 as "?".
6. Unicode to code page: the lowest code that decodes to the character, so that every character
   goes back to where a round trip from its first code started.
"""

import ctypes
import ctypes.util
import sys

LEADS = range(0x81, 0xFF)
TRAILS = [t for t in range(0x40, 0xFF) if t != 0x7F]
EURO = 0x20AC

USER_AREAS = [
    (range(0xAA, 0xB0), range(0xA1, 0xFF)),
    (range(0xF8, 0xFF), range(0xA1, 0xFF)),
    (range(0xA1, 0xA8), [t for t in range(0x40, 0xA1) if t != 0x7F]),
]


def iconv_table():
    libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
    libc.iconv_open.restype = ctypes.c_void_p
    libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
    libc.iconv.restype = ctypes.c_size_t
    libc.iconv.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t),
                           ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_size_t)]
    libc.iconv_close.argtypes = [ctypes.c_void_p]
    cd = libc.iconv_open(b"UTF-32LE", b"CP936")
    if cd == ctypes.c_void_p(-1).value:
        sys.exit("iconv cannot convert from CP936 (are the gconv modules installed?)")
    table = {}
    failed = ctypes.c_size_t(-1).value
    for lead in LEADS:
        for trail in TRAILS:
            inbuf = ctypes.create_string_buffer(bytes([lead, trail]), 2)
            outbuf = ctypes.create_string_buffer(16)
            inptr = ctypes.c_char_p(ctypes.addressof(inbuf))
            outptr = ctypes.c_char_p(ctypes.addressof(outbuf))
            inleft = ctypes.c_size_t(2)
            outleft = ctypes.c_size_t(16)
            libc.iconv(cd, None, None, None, None)
            rc = libc.iconv(cd, ctypes.byref(inptr), ctypes.byref(inleft), ctypes.byref(outptr), ctypes.byref(outleft))
            if rc == failed or inleft.value != 0 or 16 - outleft.value != 4:
                continue
            cp = int.from_bytes(outbuf.raw[:4], "little")
            if 0x80 <= cp <= 0xFFFF:
                table[lead << 8 | trail] = cp
    libc.iconv_close(cd)
    return table


def windows_table():
    table = iconv_table()
    private = 0xE000
    for leads, trails in USER_AREAS:
        for lead in leads:
            for trail in trails:
                code = lead << 8 | trail
                if code in table:
                    sys.exit(f"code {code:04X} of a user-defined area is assigned to U+{table[code]:04X}")
                table[code] = private
                private += 1
    assert private == 0xE766, hex(private)
    for lead in LEADS:
        for trail in TRAILS:
            code = lead << 8 | trail
            if code not in table:
                table[code] = private
                private += 1
    assert private == 0xE865, hex(private)
    # The euro sign is the single byte 0x80 only.
    for code in [c for c, cp in table.items() if cp == EURO]:
        del table[code]
    return table


def hex_rows(values, per_line=12):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + " ".join(f"0x{v:04X}," for v in values[i:i + per_line]))
    return "\n".join(lines)


def main():
    table = windows_table()
    to_unicode = []
    for lead in LEADS:
        for trail in range(0x40, 0xFF):
            to_unicode.append(table.get(lead << 8 | trail, 0))

    from_unicode = {EURO: 0x80}
    for code in sorted(table):
        from_unicode.setdefault(table[code], code)
    pages = sorted({cp >> 8 for cp in from_unicode})
    page_index = [0] * 256
    page_rows = [[0] * 256]  # page 0 of the table: no character of the page has a code
    for page in pages:
        page_index[page] = len(page_rows)
        page_rows.append([from_unicode.get(page << 8 | low, 0) for low in range(256)])
    assert len(page_rows) < 256

    out = sys.stdout
    out.write("// Generated by scripts/gen_cp936.py: Windows code page 936 in both directions. Do not edit;\n")
    out.write("// change the script and run it again.\n\n")
    out.write('#include "text/gbk_table.h"\n\nnamespace lorvane::cp936 {\n\n')
    out.write(f"// {len(table)} two-byte codes: {len(table) - 1894 - 255} assigned, 1894 user-defined and 255 left "
              "over,\n// the last two kinds as private-use characters.\n")
    out.write(f"const std::uint16_t ToUnicode[LeadCount * TrailCount] = {{\n{hex_rows(to_unicode)}\n}};\n\n")
    out.write("const std::uint8_t FromUnicodePage[256] = {\n")
    for i in range(0, 256, 16):
        out.write("    " + " ".join(f"{v:3d}," for v in page_index[i:i + 16]) + "\n")
    out.write("};\n\n")
    out.write(f"const std::uint16_t FromUnicode[{len(page_rows)}][256] = {{\n")
    for n, row in enumerate(page_rows):
        label = "none" if n == 0 else f"U+{pages[n - 1]:02X}xx"
        out.write(f"    {{ // {label}\n{hex_rows(row)}\n    }},\n")
    out.write("};\n\n} // namespace lorvane::cp936\n")


if __name__ == "__main__":
    main()
