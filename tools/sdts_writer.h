// Writes SDTS DEM module pairs (a layer definition and its cell values) as
// ISO 8211 files, laid out the way the converter reads them. Used by the
// tests, the benchmark and the sample data.
#ifndef SDTS_WRITER_H
#define SDTS_WRITER_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sdts {

// The elevation grid of a quad: rows from north to south, each row west to
// east, in metres; -32767 marks a cell outside the quad (void).
struct Grid {
  int rows = 0;
  int cols = 0;
  std::vector<std::int16_t> cells;  // rows * cols, row by row

  Grid() = default;
  Grid(int rows_, int cols_, std::int16_t fill = 0)
      : rows(rows_), cols(cols_), cells(static_cast<std::size_t>(rows_) * cols_, fill) {}
  std::int16_t& at(int row, int col) { return cells[static_cast<std::size_t>(row) * cols + col]; }
  std::int16_t at(int row, int col) const {
    return cells[static_cast<std::size_t>(row) * cols + col];
  }
};

constexpr std::int16_t kVoid = -32767;

// The elevation grid of a 10 m quad: the same, in metres with centimetres,
// as the single-precision values its cel0 module holds. -32767 marks a void
// cell, -32766 a fill cell.
struct FloatGrid {
  int rows = 0;
  int cols = 0;
  std::vector<float> cells;  // rows * cols, row by row

  FloatGrid() = default;
  FloatGrid(int rows_, int cols_, float fill = 0)
      : rows(rows_), cols(cols_), cells(static_cast<std::size_t>(rows_) * cols_, fill) {}
  float& at(int row, int col) { return cells[static_cast<std::size_t>(row) * cols + col]; }
  float at(int row, int col) const { return cells[static_cast<std::size_t>(row) * cols + col]; }
};

constexpr float kFloatVoid = -32767.0f;
constexpr float kFloatFill = -32766.0f;

// How the cel0 data records are written.
enum class Layout {
  own_leaders,    // every record has a leader 'D' and its own directory
  reused_leader,  // the first record has a leader 'R'; the others are fields only
};

// The ldef module: its data record keeps the row count at byte 267 of the
// file, ended by 0x1F, and the column count right after it; then the row
// and column numbers of the first cell (SORI, SOCI: 1) and the point of a
// cell its position names (INTR: CE, the centre).
std::string ldef_module(int rows, int cols);

// An ldef module as another producer may write it: the record identifier
// (the 0001 field, "     1" in the usual module) of another width, the
// layer's label (LYID, "ELEVATIONS") another, the point of a cell its
// position names another (INTR "TL", the top-left corner). Its descriptive
// record is the usual one but for the identifier's width, so the counts
// stand as many bytes before or after byte 267 as the data record is
// shorter or longer.
struct LdefShape {
  std::string record_id = "     1";
  std::string layer = "ELEVATIONS";
  std::string point = "CE";
};
std::string ldef_module(int rows, int cols, const LdefShape& shape);

// What the cel0 data records hold beyond the usual fields 0001, CELL and
// CVLS in that order, as ISO 8211 allows and other SDTS readers read: one
// more field, which the descriptive record describes (ATID after CELL, or
// before it); a record identifier of another width, or none;
// the values before the CELL field; a field the descriptive record
// describes but no record holds (ATID, after CVLS). And records that are
// missing or short: the rows no record is written for, and rows written
// with only their first so many values.
struct Cel0Shape {
  bool extra_field = false;
  bool values_before_cell = false;
  bool unused_field = false;
  std::vector<int> rows_left_out;               // rows counted from 0
  std::vector<std::pair<int, int>> short_rows;  // row, values written
  int record_id_width = 6;                      // the 0001 field's characters; 0: no such field
  bool field_before_cell = false;               // ATID between the record identifier and CELL
  std::string cell_module = "CEL0";             // the CELL field's module name (MODN)
};

// The cel0 module: a data descriptive record, then one data record a row,
// each value 16 bits, most significant byte first. The directory's field
// lengths have three digits while they fit (up to 499 columns), more after;
// a record holds at most 99999 bytes. Under the reused leader the first
// record written has the leader 'R', and so has a record whose fields are
// of other lengths than its leader's (a short row).
std::string cel0_module(const Grid& grid, Layout layout, const Cel0Shape& shape = {});

// The cel0 module of a 10 m quad: the same with each value a big-endian
// IEEE single-precision number, the CVLS field's format (B(32)).
std::string cel0_module(const FloatGrid& grid, Layout layout, const Cel0Shape& shape = {});

// One entry of a transfer's catalog module: a module's name ("LDEF",
// "CEL0", "IREF", ...), its type, and the file that holds it.
struct CatalogEntry {
  std::string name, type, file;
};

// The catalog/directory module (CATD): one record a module of the transfer.
std::string catalog_module(const std::vector<CatalogEntry>& entries);

// The internal spatial reference module (IREF): the X and Y resolution, the
// metres from one cell to the next.
std::string iref_module(double x_resolution, double y_resolution);

// The data dictionary/schema module (DDSH): the record of the cell values'
// attribute ELEVATION, its unit ("METERS", "FEET") and the format of the
// values ("BI16" 16-bit integers, "BFP32" single-precision numbers).
std::string ddsh_module(const std::string& elevation_unit,
                        const std::string& value_format = "BI16");

// Where a quad lies: the UTM position of its top-left cell in metres (as
// the raster definition's spatial address gives it), its zone and datum.
struct Place {
  long easting = 0, northing = 0;
  int zone = 12;
  std::string datum = "NAD27";
};

// The raster definition module (RSDF): the layer it defines (LYID, the ldef
// module's record 1) and the spatial address (SADR) of the top-left cell
// as two 32-bit binary integers, metres with the IREF module's scale
// factors of 1 and offsets of 0.
std::string rsdf_module(const Place& place, int rows, int cols);

// The external spatial reference module (XREF): UTM, its zone and datum.
std::string xref_module(const Place& place);

// The terrain of hilly country (terrain.h): ridges and valleys at every
// scale, valleys that descend and join, slopes of some 15 degrees on the
// whole and now and then above 35, a few hundred metres of relief in a quad
// of a few hundred cells, rising gently to the north-east; with ragged void
// wedges along the west and east edges as the quad's boundary cuts the UTM
// grid. The same arguments give the same grid.
Grid synthetic_terrain(int rows, int cols, unsigned seed);

// The same land as a 10 m quad gives it: a third the size, so that its
// slopes are the same on cells a third as wide, some 2100 m up, in metres
// and centimetres.
FloatGrid synthetic_terrain_10m(int rows, int cols, unsigned seed);

// Terrain shaped as a real quad's: the same ridges and valleys, with the
// valid cells a slightly turned quadrilateral (the quad's bounds of
// latitude and longitude in its UTM grid) and void on all four sides. With
// `lake`, the valleys drain to a lake that lies flat at the quad's lowest
// elevation.
Grid quad_terrain(int rows, int cols, unsigned seed, bool lake);
FloatGrid quad_terrain_10m(int rows, int cols, unsigned seed, bool lake);

// A transfer in files of its own: PREFIXldef.ddf, PREFIXcel0.ddf (of `cel0`
// bytes), PREFIXiref.ddf (cell size `cell` metres), PREFIXddsh.ddf (unit
// `unit`, and the values' format as the cel0 module describes it) and the
// catalog PREFIXcatd.ddf naming them, PREFIX a path whose last part the
// catalog names the files by. False when a file cannot be written.
bool write_transfer(const std::string& prefix, int rows, int cols, const std::string& cel0,
                    double cell, const std::string& unit);

// The same with the modules that place the quad: PREFIXrsdf.ddf and
// PREFIXxref.ddf, in the catalog too.
bool write_placed_transfer(const std::string& prefix, int rows, int cols, const std::string& cel0,
                           double cell, const std::string& unit, const Place& place);

// A grid cut into the tiles of neighbouring quads, `down` x `across`, each
// overlapping the next by `overlap` rows or columns as neighbouring quads
// do in their void borders: every cell of the grid lies in the tile, or
// one of the tiles, whose window holds it, and the tile that owns it (by a
// ragged, slanted line through each overlap) has its value; in the other
// tiles it is void. The tiles' valid cells are the grid's, each once.
template <class G> struct Tile {
  int row = 0, col = 0;  // the tile's top-left cell in the grid
  G grid;
};
std::vector<Tile<Grid>> tiles_of(const Grid& whole, int down, int across, int overlap);
std::vector<Tile<FloatGrid>> tiles_of(const FloatGrid& whole, int down, int across, int overlap);

// Two neighbouring quads of `rows` x `cols`, the west one first, cut from
// one terrain shaped as a real quad's (quad_terrain, `lake` in the west
// one) of rows x (2 cols - 20): they overlap in 20 columns of their void
// borders, as neighbours do.
std::vector<Tile<Grid>> neighbour_pair(int rows, int cols, unsigned seed, bool lake);

// One member of a tar archive: its path in the archive, its bytes, and its
// kind as the header's type flag gives it ('0' a regular file, '2' a
// symbolic link to `link`, '5' a folder, ...; a record such as a long name
// 'L' or an extended header 'x' is written as given, its bytes its data).
struct TarMember {
  std::string path, bytes;
  char kind;
  std::string link;

  TarMember(std::string path_, std::string bytes_, char kind_ = '0', std::string link_ = "")
      : path(std::move(path_)), bytes(std::move(bytes_)), kind(kind_), link(std::move(link_)) {}
};

// The forms GNU tar writes archives in (its --format=ustar, gnu and posix),
// which differ in how they write a path longer than the header's 100-byte
// name field, or a link longer than its link field: ustar splits the path
// at a slash between the prefix field (155 bytes) and the name field, and
// has no way for one that does not split so; gnu puts a long-name record
// (kind 'L', 'K' for a link) ahead of the member; pax an extended header
// (kind 'x') of "path=" or "linkpath=", also for one not in ASCII.
enum class TarFormat { ustar, gnu, pax };

// An archive of the members in that form, closed by its two blocks of
// zeros. Throws std::invalid_argument for a path the ustar form cannot hold.
std::string tar_archive(const std::vector<TarMember>& members, TarFormat format = TarFormat::ustar);

// The bytes as one gzip stream.
std::string gzipped(const std::string& bytes);

// The bytes deflated by zlib with its `window_bits` (16 + 15: a gzip
// stream; -15: raw deflate, as zip archives hold it) at `level`.
std::string deflated(const std::string& bytes, int window_bits, int level);

// Writes bytes to a file; false when the file cannot be written.
bool write_file(const std::string& path, const std::string& bytes);

}  // namespace sdts

#endif
