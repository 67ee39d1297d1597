// KALVERON converts a 7.5-minute SDTS digital elevation model (an ldef and a
// cel0 ISO 8211 module) into a 16-bit height field packed in an uncompressed
// 24-bit TGA image, the form in which POV-Ray reads terrain.
//
// One object does the whole conversion: its constructor greets the user and
// runs the stages in order, its destructor releases everything and holds the
// console until a key is pressed. The stages talk only through the members,
// which are private: the layer above reaches the class through its stages
// and the faces marked below. A second constructor makes a converter for
// scripts, which runs the same stages on files named beforehand, for the
// command line, or whose grids the layer above reads and makes.
//
// The source is in three folders. src/converter/: this class, its stages
// (the members below are grouped by the file that holds them), and beside
// it ISO 8211 records read in general (iso8211.h), 16-bit wrapping
// (low16.h), the cell values with a meaning of their own (cell_values.h),
// and the loops over every cell, each a plain one beside a vector one: the
// values read (values16.h, float_values.h), their heights (heights16.h,
// float_heights.h), the pixels packed (pixels.h); the grid of heights every
// writer takes (height_rows.h), held or made as it is read
// (height_maker.h).
//
// src/platform/: the console (console.h) and its key wait (terminal.h), the
// problem reports and the exit status (diagnostics.h), the binary files
// (files.h) and the names of files (paths.h), the grids' memory (pages.h),
// the command line's words (arguments.h); each on the system's own calls
// in a file a system, *_posix.cpp or *_windows.cpp, chosen by the build.
//
// src/extensions/: the layer above the class that uses it: the command
// line (command_line.h), a transfer's modules found in a folder or an
// archive (transfer.h, archive.h), SRTM tiles and the zips they come in
// (inputs/srtm.h, zip.h), USGS DEMs in their native form
// (inputs/usgs_dem.h), a transfer as a command line names it
// (named_conversion.h), the one conversion every form runs
// (conversion.h), the checks and the commit of a run's outputs
// (outputs.h), the range elevations are mapped from (range.h), scenes
// (scene.h, scene_shape.h, scene_text.h, surface.h), batches (batch.h),
// mosaics (mosaic.h, where their quads lie, mosaic_quad.h, and what the
// whole's world file and scene take from them, mosaic_setting.h), world
// files (world_file.h), and
// the formats of the heights, TGA, PNG, PGM and raw, over a byte sink
// (formats/height_image.h); src/main.cpp picks the form.
//
// Each folder is a library of its own, built on those before it, and an
// include names the folder it is in ("platform/files.h").
#ifndef KALVERON_H
#define KALVERON_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "converter/height_maker.h"
#include "converter/height_rows.h"
#include "converter/iso8211.h"
#include "platform/files.h"

// Selects the constructor that only sets the starting values and runs
// nothing: used by tests that drive single stages. Only the dialogue's
// constructor begins a run of reports (diagnostics.h); the others report
// into the run they are made in.
struct starting_values_only_t {
  explicit starting_values_only_t() = default;
};
inline constexpr starting_values_only_t starting_values_only{};

// Selects the constructor of a converter for scripts: its starting values,
// and no key wait when it ends. The layer above reads and makes its own
// grids in one (ReadGridSize, MakeGrid below), as many as it needs in one
// run.
struct for_scripts_t {
  explicit for_scripts_t() = default;
};
inline constexpr for_scripts_t for_scripts{};

class kalveron {
public:
  typedef std::uint8_t BYTE;

  kalveron();
  explicit kalveron(starting_values_only_t);
  explicit kalveron(for_scripts_t);
  ~kalveron();
  kalveron(const kalveron&) = delete;
  kalveron& operator=(const kalveron&) = delete;

  // The run (KALVERON.cpp)
  void ContainerFunction();
  void read_grid_size();
  void convert_cell_values();
  void read_cell_rows();
  void scale_cell_values();
  void report_scale();  // its two steps: the range reported and the slope found,
  void make_heights();  // then the grid of heights made
  void close_output();

  // The run for scripts (KALVERON.cpp), in a converter made for scripts:
  // the modules named beforehand, no welcome box, no questions, no key
  // waits; it reads and scales and writes nothing, and the layer above
  // writes its outputs from what it made (below).
  struct named_files {
    std::string ldef, cel0;
  };
  void ConvertNamedFiles(const named_files& files);
  // The same, the grid of heights left unmade: true when the cell values
  // were read and the range reported, whose heights height_maker() makes
  // as they are written (a HeightRows of it for every writer), where no
  // grid of them is needed.
  bool ReadNamedFiles(const named_files& files);
  bool read_named_files(const named_files& files);  // the reading of both runs above
  HeightMaker height_maker() const;

  // What a run has read and made, for the layer above: the grid's size,
  // the scaled heights (the southern row first, as the TGA holds them), the
  // elevations they were scaled from (the northern row first, as the cel0
  // module's records give them; 16-bit ones, or single-precision ones of a
  // 10 m quad), and the range they were scaled by, in the quad's unit.
  int rows() const { return nrows > 0 ? nrows : 0; }
  int cols() const { return ncols > 0 ? ncols : 0; }
  HeightRows heights() const { return {processed_array, rows(), cols()}; }
  bool single_precision() const { return float_array != nullptr; }
  const std::int16_t* const* elevations16() const { return raw_array; }
  const float* const* elevations32() const { return float_array; }
  double lowest_elevation() const { return float_array ? min_float_elevation : min_elevation; }
  double highest_elevation() const { return float_array ? max_float_elevation : max_elevation; }

  // The stages of grids the layer above reads and makes itself, for a
  // mosaic (KALVERON.cpp). A quad read and not scaled: its grid size from
  // the ldef module named (false, reported, when it cannot be read or holds
  // no cell; `files` outlives the converter), then the cel0 module named
  // opened and described, the kind of its values known and its grids made,
  // then its rows read from where that left it (each false, reported, when
  // it stops the run). Each module is opened once.
  bool ReadGridSize(const named_files& files);
  bool OpenCellRows();
  bool ReadCellRows();
  // While one lives, the block of a grid released is kept for the next
  // grid of about its size, made by any converter: quad after quad of a
  // batch or a mosaic takes the pages the one before made resident. The
  // block kept goes with the last of them.
  struct KeptGrids {
    KeptGrids();
    ~KeptGrids();
    KeptGrids(const KeptGrids&) = delete;
    KeptGrids& operator=(const KeptGrids&) = delete;
  };
  // A grid of `rows` by `cols` elevations, 16-bit or single-precision ones,
  // none written yet, named `name` in the reports (a string that outlives
  // the grid); false (reported) when its memory cannot be had. Its rows are
  // written through elevation_row16 or elevation_row32, the northern row
  // first, its range given by SetRange (in the quad's unit), and it is then
  // scaled by scale_cell_values, whose heights height_row gives, the
  // southern row first.
  bool MakeGrid(int rows, int cols, bool single_precision, const std::string& name);
  std::int16_t* elevation_row16(int row) { return raw_array[row]; }
  float* elevation_row32(int row) { return float_array[row]; }
  void SetRange(float lowest, float highest);
  std::uint16_t* height_row(int row) { return processed_array[row]; }

  // Console dialogue (dialogue.cpp)
  void Write_Banner();
  void Open_ldef_ForInput(files::InputFile& someFile, char* somefileBuffer);
  void OpenForInput(files::InputFile& someFile, char* somefileBuffer);
  void OpenForOutput(files::OutputFile& otherFile, char* nameBuffer);

  // ISO 8211 byte primitives and which module a file is (byte_primitives.cpp,
  // decimal_field.h); the layer definition's grid size (ldef_reader.cpp); the
  // cell values' module (cel0_reader.cpp) and its records (cel0_records.cpp)
  BYTE ReadOneByte(files::InputFile& someFile);
  void strip(files::InputFile& someFile, std::int16_t count);
  std::int16_t get_length(files::InputFile& someFile, std::int16_t byte_number);
  std::int16_t get_target(files::InputFile& someFile);
  std::uint16_t LittleEndian(BYTE low, BYTE high);
  bool module_describes(std::initializer_list<const char*> tags, const char* name,
                        const char* module, iso8211::DescriptiveRecord* described = nullptr);
  void get_rows_cols2();
  void strip_cel0_ddr();
  void skip_cel0_ddr();
  void open_cel0_records();  // the same, the module opened once, for scripts
  bool describe_cel0();
  void get_data(std::int16_t record_row);

  // The steps of get_data (cel0_records.cpp), and why a record ends the
  // reading before its end.
  enum class RecordStop {
    none,
    file_ended,
    no_digits,
    no_terminator,
    bad_entry_map,     // its widths are 0 or not digits
    wrong_length,      // a directory or field beyond what the leader says
    no_values_field,   // no CVLS entry in the directory
    not_whole_values,  // a CVLS length that is not whole values and 0x1E
    no_leader,         // a record without a leader, and none to reuse
    bad_directory,     // an entry whose length or position is not digits
    wrong_fields,      // a field the module does not describe, or one twice
  };
  RecordStop read_record(std::int16_t record_row);
  std::int16_t placed_row(std::string_view cell_field, std::int16_t record_row);
  bool record_follows_directory();
  RecordStop locate_cell_values();
  RecordStop read_cell_values(std::int16_t record_row);
  RecordStop read_record_by_directory(std::int16_t record_row);
  RecordStop read_values_field(std::int16_t record_row, const BYTE* values, long count);
  void keep_values16(const BYTE* values, int count, std::int16_t* row, std::int16_t& lowest,
                     std::int16_t& highest);
  void keep_range16(std::int16_t lowest, std::int16_t highest);
  void keep_shortest(long count);
  // Every cell written once: void beyond the values of a row's first
  // record, and void where the reading ends before a row is reached.
  void start_row(std::int16_t record_row, long kept);
  void void_rows_not_read();
  void keep_bytes(std::int16_t count, std::string& bytes);
  void end_cell_values(std::int16_t record_row, RecordStop stop);
  static const char* stop_reason(RecordStop stop);
  void report_cell_values_beyond_the_grid();
  bool read_cell_value_format(const char* formats);
  void learn_record_fields(const iso8211::DescriptiveRecord& record);
  bool holds_the_grid();

  // Grid storage, scaling and reorientation (grid.cpp)
  void setup_array(std::int16_t number_rows, std::int16_t number_columns);
  void allocate(std::int16_t** tempArray, std::int16_t rows, std::int16_t columns);
  void allocate2(std::uint16_t** tempArray, std::int16_t rows, std::int16_t columns);
  void de_allocate(std::int16_t** tempArray, std::int16_t rows);
  void de_allocate2(std::uint16_t** tempArray, std::int16_t rows);
  void get_slope(std::int16_t highest, std::int16_t lowest);
  void process_array(float slope, float intercept);
  // The same for a quad of single-precision elevations (float_array).
  bool setup_float_array();
  bool setup_heights_only();
  void release_float_array();
  void get_float_slope(float highest, float lowest);
  void process_float_array();

  // TGA height field (tga_writer.cpp)
  void WriteHeaderData(files::OutputFile& file, std::int16_t r, std::int16_t c);
  void Write_to_File(files::OutputFile& file, std::int16_t r, std::int16_t c,
                     std::uint16_t** some_array);

private:
  // The state the stages share, in the order and with the names and types
  // the dialogue's conversion was built with: what the dialogue reads and
  // writes through them stays byte for byte as it always was. It is reached
  // only through the stages and the faces above; tests that drive a single
  // stage reach it through their probe, the one way in (tests/support/
  // kalveron_probe.h).
  friend class kalveron_probe;

  // A grid is nrows + 1 row pointers, each to a row of ncols values; the
  // last row is spare.
  std::int16_t** raw_array;         // elevations as read
  std::uint16_t** processed_array;  // scaled heights, rows reversed
  std::uint16_t** mirror_array;     // scratch of the reorientation
  float** float_array;              // elevations as read from a 10 m quad, in metres

  char infileBuffer[40];     // cel0 file name
  char ldef_fileBuffer[40];  // ldef file name
  char outfileBuffer[40];    // output TGA file name

  std::int16_t ddr_bytes;      // length of the cel0 data descriptive record
  std::int16_t record_bytes;   // length of the cel0 data record being read
  std::int16_t data_pointer;   // base address of that record's field area
  std::int16_t data_elements;  // 16-bit values in that record
  std::int16_t data_offset;    // position of the cell values in the field area
  std::int16_t nrows;
  std::int16_t ncols;
  std::int16_t row_index;  // row being read
  std::int16_t max_elevation;
  std::int16_t min_elevation;
  std::int16_t elevrange;
  std::int16_t counter;          // reverse column index of the mirroring pass
  std::int16_t row_counter;      // reverse row index of the rotation pass
  std::int16_t col_counter;      // reverse column index of the rotation pass
  float colormap_slope;          // height per metre of elevation
  float colormap_intercept;      // height of elevation 0
  std::int16_t elevation_value;  // the value just read
  BYTE lowByte;                  // its second byte
  BYTE highByte;                 // its first byte
  BYTE leader_id;                // leader identifier of the record being read
  BYTE tempchar;                 // the last terminator byte read

  std::int16_t longest_record;  // most values in a cel0 record of the grid

  // The range of a 30 m quad's valid elevations as read, before the
  // starting values of max_elevation and min_elevation take part; highest
  // below lowest: none yet.
  std::int16_t lowest_valid;
  std::int16_t highest_valid;

  // The range of a 10 m quad's valid elevations; max below min: none yet.
  float max_float_elevation;
  float min_float_elevation;

  // How cel0 records are read beyond the two classic layouts of 16-bit
  // values: through each leader's directory, with values as wide as the
  // descriptive record's CVLS format says.
  struct Cel0Layout {
    int value_bytes = 2;            // (B(16)) 2, (B(32)) 4
    bool by_directory = false;      // the last leader was read through its directory
    long reused_area = 0;           // field area of a record under the reused leader; 0: none
    long reused_values_at = 0;      // where the values start in it
    long reused_values_length = 0;  // the values' bytes and their terminator
    long reused_cell_at = 0;        // where the CELL field starts in it
    long reused_cell_length = 0;    // its bytes and their terminator

    // What the descriptive record says a data record may hold: its fields'
    // tags (empty: it could not be read), and the CELL field, whose
    // subfield ROWI gives the row the record belongs in.
    std::vector<std::string> fields;
    iso8211::FieldDescription cell;
    iso8211::SubfieldPosition row_number;  // ROWI's place in the CELL field
    bool has_row_numbers = false;
    std::string cell_bytes;  // the CELL field of the classic record being read

    // The rows records have been placed in, and the records left out for
    // their row numbers.
    std::vector<bool> rows_placed;
    long left_out = 0;

    // The rows of the grid (and its spare row) whose every cell has been
    // written: by the first record placed in it, its values and void
    // beyond them, or void when the reading ended before any reached it.
    // A record that ends the reading (cut short, or its values not ended)
    // gives no row: its row is void with those no record reached.
    std::vector<bool> rows_written;
    long placed_beyond = 0;     // records after the grid's count that were rows of it
    long shortest_record = -1;  // fewest values in a record of the grid; -1: none yet
  };
  Cel0Layout cel0_layout;
  std::vector<BYTE> record_buffer;  // one record read through its directory

  bool holds_the_console;           // closing key wait at the end: the dialogue's run
  bool heights_as_written = false;  // no grid of heights: ReadNamedFiles' run
  const char* ldef_name;            // the names the stages open and report: the
  const char* cel0_name;            // dialogue's buffers, or the names given
  const char* output_name;          // to the run for scripts

  // The 18-byte TGA file header, fields in file order; two-byte numbers are
  // stored low byte first.
  typedef struct _TgaHeader {
    BYTE IDLengthByte;
    BYTE ColorMapTypeByte;
    BYTE ImageTypeByte;
    BYTE CMapStartByte1;
    BYTE CMapStartByte2;
    BYTE CMapLengthByte1;
    BYTE CMapLengthByte2;
    BYTE CMapDepthByte;
    BYTE XOffsetByte1;
    BYTE XOffsetByte2;
    BYTE YOffsetByte1;
    BYTE YOffsetByte2;
    BYTE WidthByte1;
    BYTE WidthByte2;
    BYTE HeightByte1;
    BYTE HeightByte2;
    BYTE PixelDepthByte;
    BYTE ImageDescriptorByte;
  } TGAHEADER;
  static_assert(sizeof(_TgaHeader) == 18, "the TGA header is 18 bytes, one per field");

  files::InputFile infile1;    // the ldef file, then the cel0 file
  files::OutputFile outfile1;  // the TGA file
};

#endif
