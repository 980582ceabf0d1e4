#include "format_doc.h"

#include "core/slot_layout.h"
#include "core/suggest.h"
#include "demo_reader.h"
#include "field_notes.h"
#include "pack_error.h"

namespace brontavel::pack {
namespace {

const char kIntroduction[] = R"(# The demo format

A demo is described in one TOML file, one table per slot. `brontavel-pack DEMO.toml -o PLAYER`
writes it into the slots of a copy of the player; `brontavel-pack --dump PLAYER DIR` writes the
demo of any player back out (the dump of `brontavel-blank` lists every key below, each with a
comment). Keys a table leaves out stay 0, empty or off. Asset paths are relative to the TOML
file.

This page is generated from the player's slot table by `brontavel-pack --format-doc`; a test
checks that it matches. Do not edit it by hand.

## Values

| Type | Written as | Stored as |
|---|---|---|
| integer | `640`, `-1` | 32-bit signed little-endian |
| float | `0.25`, `2` (finite only) | IEEE single precision |
| colour | `"#RRGGBB"`, or the integer r + g·256 + b·65536 | 32 bits, red in the low byte |
| switch | `true`, `false`, or an integer where a value matters | 32 bits, 0 = off |
| text | `"..."` (code points 0..255), or `{ file = "name.txt" }` | single bytes and a NUL |
| asset | `"name.png"` or `{ file = "name.png", packed = true }` | its bytes, or a packed block |

An asset given with `packed = true` is stored compressed and unpacked by the player; library
images are never packed. Pictures are BMP, PNG, JPEG or GIF; music is a tracker module (MOD,
XM, S3M, IT and the other kinds the player library reads), a SID tune (PSID or RSID, its header
true to the format and to the file's size) or a music pack of them. A length key beside an
asset follows the asset unless given. A logo file (`velqlg0.data`) that is a
movie (AVI, MP4, MOV, MKV, WebM, ...) turns `movie` on unless it is given, and a movie's
`extension` follows the file's name (else its container) unless given; an animated GIF
plays as a movie with `movie = true`. An array of records is written as
`[[table.key]]` tables, the first one record 0. A table holding only
`payload_file = "file"` takes the slot's whole payload from that file as it is, unchecked
(the dump uses this for bytes no key reproduces).

Values outside a key's range below, non-finite floats, and assets that are no picture, no
music the player can read, or no library that maps and exports what the player calls, are
refused, as are movies the player cannot open and asset files that are no regular files:
the editor names the file, line, key and allowed range, writes nothing and exits with 2.
A range marked * is a bound chosen by this program where the player itself would take any
value: every sane demo fits in it, and a slip of the keyboard (`frame_rate = 2147483647`) is
refused instead of played. A key or table the editor does not know is refused with the
nearest known name as a suggestion. Keys written in an earlier spelling (given in brackets)
are still read.

## What draws

A layer effect is drawn when its switch in `[velqdat]` is on **and** an entry of the layer
schedule `[velqrgi]` names its layer type with `on = true`:

```toml
[velqdat]
starfield_enabled = true
[velqrgi]
entry = [{ layer_type = 3, on = true }]
```

The editor warns (one line each, naming the table and key; it still writes the player and
exits with 0) about what such a demo would not show: an effect switched on without its
schedule entry, or one this player does not draw yet; a schedule entry whose effect is
switched off; border bars with a border of 0 (`velqscr.border_percent`); music switched on
without music or without the player library (`velqmdl.image`); a text scroller, sine
scroller, text page or zoom text whose font is empty; a logo, background, mask, sprite or
picture band picture, or the analyser's library, that is empty while its effect is on;
picture stars (`use_picture`) without their picture; a dot object's `shape_name` that names
no shape (it shows the sphere). With `--strict` every warning is an error: nothing is written
and the exit code is 2. `docs/first-demo.md` builds a demo from nothing, one effect at a
time.
)";

std::string keyCell(const SlotField& field) {
  std::string cell = "`";
  cell.append(field.key).append("`");
  if (!field.oldKey.empty()) cell += " (`" + std::string(field.oldKey) + "`)";
  return cell;
}

// The Range cell: the field's bounds, or what a field without them takes.
std::string rangeCell(const SlotField& field) {
  const std::string range = RangeText(field);
  if (!range.empty()) return range + (field.range.chosen ? " *" : "");
  switch (field.kind) {
    case FieldKind::Int32:
    case FieldKind::Colour: return "any";
    case FieldKind::Float: return "any finite";
    case FieldKind::Switch: return "0 off, else on";
    case FieldKind::Text:
    case FieldKind::Data: break;
  }
  return {};
}

void fieldTable(std::string& doc, std::span<const SlotField> fields, size_t space,
                const char* offsetName) {
  doc += "| Key | " + std::string(offsetName) + " | Type | Range | Meaning |\n";
  doc += "|---|---|---|---|---|\n";
  for (const SlotField& field : fields) {
    doc += "| " + keyCell(field) + " | " + std::to_string(field.offset) + " | " +
           KindText(field, space) + " | " + rangeCell(field) + " | " +
           std::string(field.meaning) + " |\n";
  }
  for (const SlotField& field : fields) {
    if (!field.notes.empty()) doc += "\n" + std::string(field.notes) + "\n";
  }
}

}  // namespace

std::string DemoFormatDocument(std::string_view onlyTable) {
  std::string doc = onlyTable.empty() ? kIntroduction : "";
  for (const SlotLayout& layout : kSlotLayouts) {
    const std::string table = TableName(layout.id);
    if (!onlyTable.empty() && table != onlyTable) continue;
    doc += "\n## [" + table + "]: " + std::string(layout.meaning) + "\n\n";
    doc += "Payload of " + std::to_string(payloadCapacity(layout.id)) + " bytes.\n";
    if (!layout.fields.empty()) {
      doc += "\n";
      fieldTable(doc, layout.fields, payloadCapacity(layout.id), "Offset");
    }
    for (const SlotArray& array : layout.arrays) {
      doc += "\n### [[" + table + "." + std::string(array.key) + "]]: " +
             std::string(array.meaning) + "\n\n";
      doc += "Up to " + std::to_string(array.count) + " records of " +
             std::to_string(array.stride) + " bytes from payload offset " +
             std::to_string(array.offset) + ".\n\n";
      fieldTable(doc, array.fields, array.stride, "Record offset");
    }
  }
  if (doc.empty()) {
    std::vector<std::string> tables;
    for (const SlotLayout& layout : kSlotLayouts) tables.push_back(TableName(layout.id));
    const std::vector<std::string_view> views(tables.begin(), tables.end());
    const std::string_view closest = ClosestName(onlyTable, views);
    std::string message = "no slot table '";
    message.append(onlyTable).append("'");
    if (closest.empty()) message += "; the tables begin with velq";
    else message.append(" (did you mean '").append(closest).append("'?)");
    throw PackError(message);
  }
  return doc;
}

}  // namespace brontavel::pack
