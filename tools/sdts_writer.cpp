// SDTS modules written as ISO 8211 files: the layer definition, the cell
// values of both kinds of quad in both record layouts, the catalog and the
// spatial reference, and the synthetic terrain they carry.
#include "sdts_writer.h"
#include "terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <zlib.h>

namespace sdts {
namespace {

constexpr char kFieldTerminator = 0x1E;
constexpr char kUnitTerminator = 0x1F;

// The field of the cel0 data records that holds the values.
const char kValuesTag[] = "CVLS";

std::string digits(long value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) > width)
    throw std::length_error("number does not fit its ISO 8211 field: " + text);
  return std::string(width - text.size(), '0') + text;
}

struct Field {
  std::string tag;    // four characters
  std::string bytes;  // the field's content, ending in 0x1E
};

// One ISO 8211 record: a 24-byte leader, the directory (tag, length and
// position of every field, then 0x1E) and the field area. `length_size` and
// `position_size` are the widths of the directory's numbers.
std::string record(char leader_id, const std::vector<Field>& fields, int length_size,
                   int position_size) {
  std::string directory;
  std::string area;
  for (const Field& field : fields) {
    directory += field.tag + digits(static_cast<long>(field.bytes.size()), length_size) +
                 digits(static_cast<long>(area.size()), position_size);
    area += field.bytes;
  }
  directory += kFieldTerminator;

  const long base = 24 + static_cast<long>(directory.size());
  const long length = base + static_cast<long>(area.size());
  const bool descriptive = leader_id == 'L';
  std::string leader = digits(length, 5);
  leader += descriptive ? "3LE1 06" : std::string(" ") + leader_id + "     ";
  leader += digits(base, 5);
  leader += descriptive ? " ! " : "   ";
  leader += static_cast<char>('0' + length_size);
  leader += static_cast<char>('0' + position_size);
  leader += "04";
  return leader + directory + area;
}

// A data descriptive field: its controls, name, subfield labels and formats.
Field description(const std::string& tag, const std::string& controls, const std::string& name,
                  const std::string& labels, const std::string& formats) {
  return {tag, controls + name + kUnitTerminator + labels + kUnitTerminator + formats +
                   kFieldTerminator};
}

Field file_control(const std::string& title) {
  return {"0000", "0000;&" + title + kFieldTerminator};
}

// The record identifier right-aligned in `width` characters (more where
// the number needs them).
Field record_id(long id, std::size_t width = 6) {
  std::string text = std::to_string(id);
  return {"0001", std::string(width > text.size() ? width - text.size() : 0, ' ') + text +
                      kFieldTerminator};
}

std::string subfields(const std::vector<std::string>& values) {
  std::string bytes;
  for (std::size_t k = 0; k < values.size(); ++k)
    bytes += values[k] + (k + 1 < values.size() ? kUnitTerminator : kFieldTerminator);
  return bytes;
}

std::string right(long value, int width) {
  std::string text = std::to_string(value);
  return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, ' ') + text;
}

}  // namespace

std::string ldef_module(int rows, int cols) {
  return ldef_module(rows, cols, LdefShape());
}

std::string ldef_module(int rows, int cols, const LdefShape& shape) {
  // The converter reads the row count from this byte of the file on.
  const long kRowCountOffset = 267;

  auto descriptive = [](const std::string& title, std::size_t id_width) {
    return record(
        'L',
        {file_control(title),
         description("0001", "0100;&", "RECORD ID", "", "(I(" + std::to_string(id_width) + "))"),
         description("LDEF", "1600;&", "LAYER DEFINITION",
                     "MODN!RCID!CMNM!LYID!NROW!NCOL!SORI!SOCI!INTR", "(A,I,2A,4I,A)")},
        2, 3);
  };
  // MODN, RCID, CMNM and LYID come before the counts.
  auto before_rows = [](const LdefShape& of) {
    return std::string("LDEF") + kUnitTerminator + "1" + kUnitTerminator + "CEL0" +
           kUnitTerminator + of.layer + kUnitTerminator;
  };
  auto data = [&](const LdefShape& of) {
    const std::string definition =
        before_rows(of) +
        subfields({std::to_string(rows), std::to_string(cols), "1", "1", of.point});
    return record('D', {{"0001", of.record_id + kFieldTerminator}, {"LDEF", definition}}, 3, 3);
  };

  // Pad the file title so that the row count of the usual module lands
  // where it is read; another shape moves it.
  const LdefShape usual;
  const std::string title = "USGS DEM LAYER DEFINITION";
  const std::string usual_data = data(usual);
  const long rows_at =
      static_cast<long>(descriptive(title, usual.record_id.size()).size() +
                        usual_data.find(before_rows(usual)) + before_rows(usual).size());
  if (rows_at > kRowCountOffset)
    throw std::logic_error("ldef records too long for the row count position");
  return descriptive(title + std::string(kRowCountOffset - rows_at, ' '), shape.record_id.size()) +
         data(shape);
}

std::string catalog_module(const std::vector<CatalogEntry>& entries) {
  std::string out = record(
      'L',
      {file_control("CATALOG/DIRECTORY"), description("0001", "0100;&", "RECORD ID", "", "(I(6))"),
       description("CATD", "1600;&", "CATALOG/DIRECTORY", "MODN!RCID!NAME!TYPE!FILE", "(A,I,3A)")},
      3, 4);
  long id = 0;
  for (const CatalogEntry& entry : entries) {
    ++id;
    out += record(
        'D',
        {record_id(id),
         {"CATD", subfields({"CATD", std::to_string(id), entry.name, entry.type, entry.file})}},
        3, 3);
  }
  return out;
}

std::string iref_module(double x_resolution, double y_resolution) {
  auto real = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return std::string(text);
  };
  return record('L',
                {file_control("INTERNAL SPATIAL REFERENCE"),
                 description("0001", "0100;&", "RECORD ID", "", "(I(6))"),
                 description("IREF", "1600;&", "INTERNAL SPATIAL REFERENCE",
                             "MODN!RCID!SATP!XLBL!YLBL!HFMT!SFAX!SFAY!XORG!YORG!XHRS!YHRS",
                             "(A,I,4A,6R)")},
                3, 4) +
         record(
             'D',
             {record_id(1),
              {"IREF", subfields({"IREF", "1", "2-TUPLE", "EASTING", "NORTHING", "BI32", "1.0",
                                  "1.0", "0.0", "0.0", real(x_resolution), real(y_resolution)})}},
             3, 3);
}

std::string ddsh_module(const std::string& elevation_unit, const std::string& value_format) {
  return record('L',
                {file_control("DATA DICTIONARY/SCHEMA"),
                 description("0001", "0100;&", "RECORD ID", "", "(I(6))"),
                 description("DDSH", "1600;&", "DATA DICTIONARY/SCHEMA",
                             "MODN!RCID!NAME!TYPE!ETLB!EUTH!ATLB!AUTH!FMT!UNIT!PREC!MXLN!KEY",
                             "(A,I,11A)")},
                3, 4) +
         record('D',
                {record_id(1),
                 {"DDSH",
                  subfields({"DDSH", "1", "CEL0", "CELL VALUES", "ELEVATION", "USGS", "ELEVATION",
                             "USGS", value_format, elevation_unit, "1", "", ""})}},
                3, 3);
}

std::string rsdf_module(const Place& place, int rows, int cols) {
  auto binary32 = [](long value) {
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes += static_cast<char>((bits >> shift) & 0xFF);
    return bytes;
  };
  return record('L',
                {file_control("RASTER DEFINITION"),
                 description("0001", "0100;&", "RECORD ID", "", "(I(6))"),
                 description("RSDF", "1600;&", "RASTER DEFINITION", "MODN!RCID!OBRP!SCOR!RWXT!CLXT",
                             "(A,I,2A,2I)"),
                 description("LYID", "1600;&", "LAYER ID", "MODN!RCID", "(A,I)"),
                 description("SADR", "1600;&", "SPATIAL ADDRESS", "X!Y", "(2B(32))")},
                3, 4) +
         record('D',
                {record_id(1),
                 {"RSDF",
                  subfields({"RSDF", "1", "G2", "TL", std::to_string(rows), std::to_string(cols)})},
                 {"LYID", subfields({"LDEF", "1"})},
                 {"SADR", binary32(place.easting) + binary32(place.northing) + kFieldTerminator}},
                3, 3);
}

std::string xref_module(const Place& place) {
  return record('L',
                {file_control("EXTERNAL SPATIAL REFERENCE"),
                 description("0001", "0100;&", "RECORD ID", "", "(I(6))"),
                 description("XREF", "1600;&", "EXTERNAL SPATIAL REFERENCE",
                             "MODN!RCID!RSNM!VDAT!HDAT!ZONE", "(A,I,4A)")},
                3, 4) +
         record('D',
                {record_id(1),
                 {"XREF", subfields({"XREF", "1", "UTM", "NGVD", place.datum,
                                     std::to_string(place.zone)})}},
                3, 3);
}

namespace {

int digit_count(std::size_t value) {
  return static_cast<int>(std::to_string(value).size());
}

// The cel0 module of a grid whose values are `value_bytes` wide, written
// into a row's field by `put_row` (which writes the first `count` values of
// the row). The directory's widths are the fewest digits that hold every
// field length and position, at least three for lengths, and three for
// positions under own leaders, two under the reused one.
template <class PutRow>
std::string cel0_records(int rows, int cols, int value_bytes, const std::string& format,
                         Layout layout, const Cel0Shape& shape, PutRow put_row) {
  // The field ATID names the record of another module that holds the
  // cell's attributes.
  const Field cell_description =
      description("CELL", "1600;&", "CELL", "MODN!RCID!ROWI!COLI", "(A,3I)");
  const Field values_description =
      description(kValuesTag, "2500;&", "CELL VALUES", "*ELEVATION", format);
  const Field attribute_description =
      description("ATID", "1600;&", "ATTRIBUTE ID", "MODN!RCID", "(A,I)");
  std::vector<Field> described = {file_control("USGS DEM CELL VALUES")};
  if (shape.record_id_width > 0)
    described.push_back(description("0001", "0100;&", "RECORD ID", "",
                                    "(I(" + std::to_string(shape.record_id_width) + "))"));
  if (shape.field_before_cell)
    described.push_back(attribute_description);
  if (shape.values_before_cell)
    described.push_back(values_description);
  described.push_back(cell_description);
  if (shape.extra_field)
    described.push_back(attribute_description);
  if (!shape.values_before_cell)
    described.push_back(values_description);
  if (shape.unused_field)
    described.push_back(attribute_description);
  std::string out = record('L', described, 3, 4);

  std::vector<std::size_t> reused_lengths;  // the field lengths of the reused leader
  for (int row = 0; row < rows; ++row) {
    if (std::find(shape.rows_left_out.begin(), shape.rows_left_out.end(), row) !=
        shape.rows_left_out.end())
      continue;
    int count = cols;
    for (const auto& [short_row, values] : shape.short_rows)
      count = short_row == row ? values : count;
    std::string values;
    values.reserve(static_cast<std::size_t>(value_bytes) * count + 1);
    put_row(row, count, values);
    values += kFieldTerminator;

    const Field cell = {
        "CELL", subfields({shape.cell_module, right(row + 1, 6), right(row + 1, 6), right(1, 6)})};
    std::vector<Field> fields;
    if (shape.record_id_width > 0)
      fields.push_back(record_id(row + 1, static_cast<std::size_t>(shape.record_id_width)));
    if (shape.field_before_cell)
      fields.push_back({"ATID", subfields({"DDSH", "1"})});
    if (shape.values_before_cell)
      fields.push_back({kValuesTag, values});
    fields.push_back(cell);
    if (shape.extra_field)
      fields.push_back({"ATID", subfields({"DDSH", "1"})});
    if (!shape.values_before_cell)
      fields.push_back({kValuesTag, values});
    std::size_t longest = 0, position = 0, last_position = 0;
    for (const Field& field : fields) {
      longest = std::max(longest, field.bytes.size());
      last_position = position;
      position += field.bytes.size();
    }
    const int length_size = std::max(3, digit_count(longest));
    const int position_size =
        std::max(layout == Layout::own_leaders ? 3 : 2, digit_count(last_position));

    // Under a reused leader a record is its field area alone, as long as
    // the leader's; one of other lengths (a short row) has a leader 'R' of
    // its own, which the records after it reuse.
    std::vector<std::size_t> lengths;
    for (const Field& field : fields)
      lengths.push_back(field.bytes.size());
    if (layout == Layout::own_leaders) {
      out += record('D', fields, length_size, position_size);
    } else if (lengths != reused_lengths) {
      out += record('R', fields, length_size, position_size);
      reused_lengths = lengths;
    } else {
      for (const Field& field : fields)
        out += field.bytes;
    }
  }
  return out;
}

}  // namespace

std::string cel0_module(const Grid& grid, Layout layout, const Cel0Shape& shape) {
  return cel0_records(grid.rows, grid.cols, 2, "(B(16))", layout, shape,
                      [&grid](int row, int count, std::string& values) {
                        for (int col = 0; col < count; ++col) {
                          const auto bits = static_cast<std::uint16_t>(grid.at(row, col));
                          values += static_cast<char>(bits >> 8);
                          values += static_cast<char>(bits & 0xFF);
                        }
                      });
}

std::string cel0_module(const FloatGrid& grid, Layout layout, const Cel0Shape& shape) {
  static_assert(sizeof(float) == 4, "cell values are IEEE single precision");
  return cel0_records(grid.rows, grid.cols, 4, "(B(32))", layout, shape,
                      [&grid](int row, int count, std::string& values) {
                        for (int col = 0; col < count; ++col) {
                          std::uint32_t bits;
                          const float value = grid.at(row, col);
                          std::memcpy(&bits, &value, sizeof bits);
                          for (int shift = 24; shift >= 0; shift -= 8)
                            values += static_cast<char>((bits >> shift) & 0xFF);
                        }
                      });
}

namespace {

// A 10 m quad's elevation from the terrain's metres: the same land a third
// the size, its slopes the same on cells of a third the width, some 2100 m
// up, in metres and centimetres.
float ten_metre_elevation(double metres) {
  const double fine = 2100.0 + (metres - 420.0) / 3.0;
  return static_cast<float>(std::round(fine * 100.0) / 100.0);
}

// The terrain of a synthetic quad, cell by cell: `cell(row, col, metres)`
// for a cell inside the quad, `outside(row, col)` for one beyond its ragged
// west and east edges.
template <class Cell, class Outside>
void shape_terrain(int rows, int cols, unsigned seed, Cell cell, Outside outside) {
  const Terrain land = make_terrain(rows, cols, seed, false);
  // A small linear congruential generator keeps the edges the same on
  // every machine.
  std::uint32_t state = seed * 2654435761u + 12345u;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int row = 0; row < rows; ++row) {
    // The quad's west and east edges run slightly slanted through the grid;
    // outside them the cells are void, with a ragged edge.
    const double t = rows > 1 ? static_cast<double>(row) / (rows - 1) : 0.0;
    const int west = static_cast<int>(cols * (0.02 + 0.05 * t)) + static_cast<int>(next() % 3);
    const int east =
        cols - static_cast<int>(cols * (0.06 - 0.04 * t)) - static_cast<int>(next() % 3);
    for (int col = 0; col < cols; ++col) {
      if (col < west || col >= east)
        outside(row, col);
      else
        cell(row, col, land.metres[static_cast<std::size_t>(row) * cols + col]);
    }
  }
}

}  // namespace

Grid synthetic_terrain(int rows, int cols, unsigned seed) {
  Grid grid(rows, cols);
  shape_terrain(
      rows, cols, seed,
      [&grid](int row, int col, double metres) {
        grid.at(row, col) = static_cast<std::int16_t>(std::lround(metres));
      },
      [&grid](int row, int col) { grid.at(row, col) = kVoid; });
  return grid;
}

FloatGrid synthetic_terrain_10m(int rows, int cols, unsigned seed) {
  FloatGrid grid(rows, cols);
  shape_terrain(
      rows, cols, seed,
      [&grid](int row, int col, double metres) { grid.at(row, col) = ten_metre_elevation(metres); },
      [&grid](int row, int col) { grid.at(row, col) = kFloatVoid; });
  return grid;
}

namespace {

// A point inside a convex polygon whose corners go round clockwise on the
// screen (rows grow southward): on the inner side of every edge.
struct Corner {
  double col, row;
};

bool inside(const Corner (&corners)[4], double col, double row) {
  for (int k = 0; k < 4; ++k) {
    const Corner& a = corners[k];
    const Corner& b = corners[(k + 1) % 4];
    if ((b.col - a.col) * (row - a.row) - (b.row - a.row) * (col - a.col) < 0)
      return false;
  }
  return true;
}

// The quad's cells as a real quad's: `cell(row, col, metres)` for a valid
// cell, `outside(row, col)` for a void one. The quadrilateral is a
// little narrower in the north, as a quad is in UTM, and turned by 1.4
// degrees; its edges keep 3 to 6 per cent of the grid void on every side.
// A lake lies flat in the valleys that drain to it, the lowest elevation of
// all.
template <class Cell, class Outside>
void shape_quad(int rows, int cols, unsigned seed, bool lake, Cell cell, Outside outside) {
  const Terrain land = make_terrain(rows, cols, seed, lake);
  const double mid_col = (cols - 1) / 2.0, mid_row = (rows - 1) / 2.0;
  const double south = 0.45 * cols, north = 0.43 * cols, half_height = 0.45 * rows;
  const double turn = 0.025, c = std::cos(turn), s = std::sin(turn);
  auto turned = [&](double dx, double dy) {
    return Corner{mid_col + c * dx - s * dy, mid_row + s * dx + c * dy};
  };
  const Corner corners[4] = {turned(-north, -half_height), turned(north, -half_height),
                             turned(south, half_height), turned(-south, half_height)};

  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const std::size_t k = static_cast<std::size_t>(row) * cols + col;
      if (!inside(corners, col, row))
        outside(row, col);
      else
        cell(row, col, land.metres[k]);
    }
  }
}

}  // namespace

Grid quad_terrain(int rows, int cols, unsigned seed, bool lake) {
  Grid grid(rows, cols, kVoid);
  shape_quad(
      rows, cols, seed, lake,
      [&grid](int row, int col, double metres) {
        grid.at(row, col) = static_cast<std::int16_t>(std::lround(metres));
      },
      [&grid](int row, int col) { grid.at(row, col) = kVoid; });
  return grid;
}

FloatGrid quad_terrain_10m(int rows, int cols, unsigned seed, bool lake) {
  FloatGrid grid(rows, cols, kFloatVoid);
  shape_quad(
      rows, cols, seed, lake,
      [&grid](int row, int col, double metres) { grid.at(row, col) = ten_metre_elevation(metres); },
      [&grid](int row, int col) { grid.at(row, col) = kFloatVoid; });
  return grid;
}

namespace {

// The DDSH's name of the format of a cel0 module's values: its descriptive
// record (the first record, its length the first five bytes) gives CVLS the
// format (B(32)) for single-precision values, (B(16)) for 16-bit ones.
std::string value_format_of(const std::string& cel0) {
  std::size_t descriptive = 0;
  for (std::size_t k = 0; k < 5 && k < cel0.size() && cel0[k] >= '0' && cel0[k] <= '9'; ++k)
    descriptive = descriptive * 10 + static_cast<std::size_t>(cel0[k] - '0');
  return cel0.substr(0, descriptive).find("(B(32))") != std::string::npos ? "BFP32" : "BI16";
}

bool write_transfer_of(const std::string& prefix, int rows, int cols, const std::string& cel0,
                       double cell, const std::string& unit, const Place* place) {
  const std::string name = prefix.substr(prefix.find_last_of('/') + 1);
  std::vector<CatalogEntry> catalog = {{"CATD", "Catalog/Directory", name + "catd.ddf"},
                                       {"IREF", "Internal Spatial Reference", name + "iref.ddf"},
                                       {"DDSH", "Data Dictionary/Schema", name + "ddsh.ddf"},
                                       {"LDEF", "Layer Definition", name + "ldef.ddf"},
                                       {"CEL0", "Cell Values", name + "cel0.ddf"}};
  if (place) {
    catalog.push_back({"RSDF", "Raster Definition", name + "rsdf.ddf"});
    catalog.push_back({"XREF", "External Spatial Reference", name + "xref.ddf"});
    if (!write_file(prefix + "rsdf.ddf", rsdf_module(*place, rows, cols)) ||
        !write_file(prefix + "xref.ddf", xref_module(*place)))
      return false;
  }
  return write_file(prefix + "ldef.ddf", ldef_module(rows, cols)) &&
         write_file(prefix + "cel0.ddf", cel0) &&
         write_file(prefix + "iref.ddf", iref_module(cell, cell)) &&
         write_file(prefix + "ddsh.ddf", ddsh_module(unit, value_format_of(cel0))) &&
         write_file(prefix + "catd.ddf", catalog_module(catalog));
}

// The ragged, slanted line through an overlap of `overlap` cells starting at
// `start`: where a tile's own cells end along it, at step `along`.
int split_at(int start, int overlap, int along) {
  return start + overlap / 2 + (along / 7) % 3 - 1;
}

template <class G, class Cell>
std::vector<Tile<G>> cut(const G& whole, int down, int across, int overlap, Cell void_cell) {
  const int rows = (whole.rows + (down - 1) * overlap) / down;
  const int cols = (whole.cols + (across - 1) * overlap) / across;
  std::vector<Tile<G>> tiles;
  for (int i = 0; i < down; ++i) {
    for (int j = 0; j < across; ++j) {
      Tile<G> tile;
      tile.row = i * (rows - overlap);
      tile.col = j * (cols - overlap);
      const int height = i + 1 == down ? whole.rows - tile.row : rows;
      const int width = j + 1 == across ? whole.cols - tile.col : cols;
      tile.grid = G(height, width, void_cell);
      for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
          const int y = tile.row + r, x = tile.col + c;
          // The tile owns the cell between the lines through its overlaps.
          const bool after_north = i == 0 || y >= split_at(tile.row, overlap, x);
          const bool before_south =
              i + 1 == down || y < split_at(tile.row + rows - overlap, overlap, x);
          const bool after_west = j == 0 || x >= split_at(tile.col, overlap, y);
          const bool before_east =
              j + 1 == across || x < split_at(tile.col + cols - overlap, overlap, y);
          if (after_north && before_south && after_west && before_east)
            tile.grid.at(r, c) = whole.at(y, x);
        }
      }
      tiles.push_back(std::move(tile));
    }
  }
  return tiles;
}

}  // namespace

bool write_transfer(const std::string& prefix, int rows, int cols, const std::string& cel0,
                    double cell, const std::string& unit) {
  return write_transfer_of(prefix, rows, cols, cel0, cell, unit, nullptr);
}

bool write_placed_transfer(const std::string& prefix, int rows, int cols, const std::string& cel0,
                           double cell, const std::string& unit, const Place& place) {
  return write_transfer_of(prefix, rows, cols, cel0, cell, unit, &place);
}

std::vector<Tile<Grid>> tiles_of(const Grid& whole, int down, int across, int overlap) {
  return cut(whole, down, across, overlap, kVoid);
}

std::vector<Tile<FloatGrid>> tiles_of(const FloatGrid& whole, int down, int across, int overlap) {
  return cut(whole, down, across, overlap, kFloatVoid);
}

std::vector<Tile<Grid>> neighbour_pair(int rows, int cols, unsigned seed, bool lake) {
  constexpr int kOverlap = 20;
  return tiles_of(quad_terrain(rows, 2 * cols - kOverlap, seed, lake), 1, 2, kOverlap);
}

namespace {

std::string octal(unsigned long value, int digits) {
  char text[24];
  std::snprintf(text, sizeof text, "%0*lo", digits, value);
  return text;
}

// A header block: `name` and `prefix` in their fields as they come (cut to
// the field), the magic of the form.
std::string tar_header(const std::string& name, const std::string& prefix, std::size_t size,
                       char kind, const std::string& link, TarFormat format) {
  std::string header(512, '\0');
  auto put = [&header](std::size_t at, const std::string& text, std::size_t width) {
    header.replace(at, std::min(text.size(), width), text, 0, width);
  };
  put(0, name, 100);
  put(100, octal(0644, 7), 8);
  put(108, octal(0, 7), 8);
  put(116, octal(0, 7), 8);
  put(124, octal(size, 11), 12);
  put(136, octal(0, 11), 12);
  put(148, std::string(8, ' '), 8);
  header[156] = kind;
  put(157, link, 100);
  put(257,
      format == TarFormat::gnu ? std::string("ustar  \0", 8)
                               : std::string("ustar\0"
                                             "00",
                                             8),
      8);
  put(345, prefix, 155);
  unsigned long sum = 0;
  for (char c : header)
    sum += static_cast<unsigned char>(c);
  put(148, octal(sum, 6) + std::string("\0 ", 2), 8);
  return header;
}

std::string padded(const std::string& bytes) {
  return bytes + std::string((512 - bytes.size() % 512) % 512, '\0');
}

// An extended header's record "LENGTH KEYWORD=VALUE\n", LENGTH counting
// its own digits.
std::string pax_record(const std::string& keyword, const std::string& value) {
  const std::string body = " " + keyword + "=" + value + "\n";
  std::size_t length = body.size() + 1;
  while (std::to_string(length).size() + body.size() != length)
    length = std::to_string(length).size() + body.size();
  return std::to_string(length) + body;
}

bool ascii(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Where a slash splits `path` into a prefix of at most 155 bytes and a name
// of 1 to 100; npos where none does.
std::size_t ustar_split(const std::string& path) {
  for (std::size_t k = 0; k < path.size() && k <= 155; ++k)
    if (path[k] == '/' && path.size() - k - 1 <= 100 && k + 1 < path.size())
      return k;
  return std::string::npos;
}

}  // namespace

std::string tar_archive(const std::vector<TarMember>& members, TarFormat format) {
  std::string archive;
  for (const TarMember& member : members) {
    const std::string& path = member.path;
    const bool fits = path.size() <= 100 && (format != TarFormat::pax || ascii(path));
    const bool link_fits =
        member.link.size() <= 100 && (format != TarFormat::pax || ascii(member.link));
    std::string name = path, prefix;
    if (!fits && format != TarFormat::gnu) {
      const std::size_t split = ustar_split(path);
      if (split != std::string::npos && (format == TarFormat::ustar || ascii(path))) {
        prefix = path.substr(0, split);
        name = path.substr(split + 1);
      } else if (format == TarFormat::ustar) {
        throw std::invalid_argument("a path the ustar form cannot hold: " + path);
      }
    }
    const bool split = !prefix.empty();
    if (format == TarFormat::gnu) {
      // The long name's data is the path and a NUL.
      if (!fits)
        archive +=
            tar_header("././@LongLink", "", path.size() + 1, 'L', "", format) + padded(path + '\0');
      if (!link_fits)
        archive += tar_header("././@LongLink", "", member.link.size() + 1, 'K', "", format) +
                   padded(member.link + '\0');
    } else if (format == TarFormat::pax && ((!fits && !split) || !link_fits)) {
      const std::string records = (!fits && !split ? pax_record("path", path) : "") +
                                  (!link_fits ? pax_record("linkpath", member.link) : "");
      archive += tar_header("PaxHeaders/" + path.substr(path.find_last_of('/') + 1), "",
                            records.size(), 'x', "", format) +
                 padded(records);
    }
    const bool has_data = !(member.kind >= '1' && member.kind <= '6');
    const std::size_t size = has_data ? member.bytes.size() : 0;
    archive += tar_header(name, prefix, size, member.kind, member.link, format);
    if (size > 0)
      archive += padded(member.bytes);
  }
  return archive + std::string(1024, '\0');
}

std::string deflated(const std::string& bytes, int window_bits, int level) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflate cannot be started");
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END)
    throw std::runtime_error("deflate did not finish");
  return out;
}

std::string gzipped(const std::string& bytes) {
  return deflated(bytes, 16 + MAX_WBITS, Z_BEST_COMPRESSION);
}

// The name is UTF-8 on every platform (on Windows too, where a narrow name
// would be read in the ANSI code page).
bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream file(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  return !file.fail();
}

}  // namespace sdts
