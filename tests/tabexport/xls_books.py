#!/usr/bin/python3
# Prints, as one JSON object keyed by file, what independent readers see in
# each workbook named: olefile's records (all of them whole, none longer
# than 8,224 bytes) and xlrd's sheets with their cells, cell styles, notes
# and links, default sizes and drawings. A file a reader refuses gets
# {"error": the reader's message}.
import json
import struct
import sys

import olefile
import xlrd


def records(path):
    ole = olefile.OleFileIO(path)
    data = ole.openstream("Workbook").read()
    ole.close()
    pos, longest, anchors = 0, 0, []
    while pos + 4 <= len(data):
        rid, length = struct.unpack_from("<HH", data, pos)
        body = data[pos + 4:pos + 4 + length]
        longest = max(longest, length)
        if rid == 0x00EC:
            at = body.find(b"\x00\x00\x10\xf0")
            if at >= 0:
                anchors.append(list(struct.unpack_from("<9H", body, at + 8)))
        pos += 4 + length
    return {"whole": pos == len(data), "longest": longest, "anchors": anchors}


def read(path):
    out = records(path)
    book = xlrd.open_workbook(path, formatting_info=True)
    sheets = []
    for sh in book.sheets():
        cells = []
        for r in range(min(sh.nrows, 12)):
            for c in range(sh.ncols):
                cell = sh.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                xf = book.xf_list[cell.xf_index]
                font = book.font_list[xf.font_index]
                value = cell.value if not isinstance(cell.value, str) else cell.value[:80]
                if isinstance(value, float) and value != value:
                    value = "nan"
                cells.append({"r": r, "c": c, "t": cell.ctype, "v": value, "len": len(str(cell.value)),
                              "height": font.height, "escapement": font.escapement,
                              "underline": font.underline_type, "charset": font.character_set,
                              "colour": font.colour_index, "fontname": font.name,
                              "left": xf.border.left_line_style, "pattern": xf.background.fill_pattern,
                              "hor": xf.alignment.hor_align, "vert": xf.alignment.vert_align,
                              "indent": xf.alignment.indent_level, "fmt": book.format_map[xf.format_key].format_str})
        sheets.append({"name": sh.name, "nrows": sh.nrows, "ncols": sh.ncols, "cells": cells,
                       "defcolwidth": sh.defcolwidth, "rowheight": sh.default_row_height,
                       "colwidths": {str(c): info.width for c, info in sh.colinfo_map.items()},
                       "links": [[h.frowx, h.fcolx, h.url_or_path or h.textmark] for h in sh.hyperlink_list],
                       "notes": {"%d,%d" % k: v.text[:80] for k, v in sh.cell_note_map.items()}})
    out["sheets"] = sheets
    return out


result = {}
for path in sys.argv[1:]:
    try:
        result[path] = read(path)
    except Exception as e:  # the reader's refusal is the answer
        result[path] = {"error": "%s: %s" % (type(e).__name__, e)}
print(json.dumps(result))
