// The converter's life: starting values, the stages of one run in their fixed
// order, and the release of everything at the end.
#include "KALVERON.h"

#include <cmath>
#include <cstring>

#include "console.h"
#include "diagnostics.h"
#include "low16.h"

kalveron::kalveron(starting_values_only_t)
    : raw_array(nullptr), processed_array(nullptr), mirror_array(nullptr), float_array(nullptr),
      infileBuffer(), ldef_fileBuffer(), outfileBuffer(), ddr_bytes(0), record_bytes(0),
      data_pointer(0), data_elements(0), data_offset(0), nrows(0), ncols(0), row_index(0),
      max_elevation(0), min_elevation(9000), elevrange(0), counter(0), row_counter(0),
      col_counter(0), colormap_slope(0), colormap_intercept(0), elevation_value(0), lowByte(0),
      highByte(0), leader_id(0), tempchar(0), longest_record(0), max_float_elevation(-INFINITY),
      min_float_elevation(INFINITY) {
  diagnostics::begin_run();
}

kalveron::kalveron() : kalveron(starting_values_only) {
  Write_Banner();
  ContainerFunction();
}

kalveron::~kalveron() {
  infile1.close();
  outfile1.close();
  if (raw_array)
    de_allocate(raw_array, nrows);
  if (processed_array)
    de_allocate2(processed_array, nrows);
  if (mirror_array)
    de_allocate2(mirror_array, nrows);
  if (float_array)
    release_float_array();
  raw_array = nullptr;
  processed_array = mirror_array = nullptr;

  console::write("Press any key to continue\n");
  console::wait_for_key();
  console::write("Done\n");
}

void kalveron::ContainerFunction() {
  Open_ldef_ForInput(infile1, ldef_fileBuffer);
  if (diagnostics::run_stopped())
    return;
  if (!infile1.open(ldef_fileBuffer)) {
    diagnostics::error("%s: the file cannot be opened again", ldef_fileBuffer);
    return;
  }
  if (!module_describes({"LDEF"}, ldef_fileBuffer, "layer-definition"))
    return;
  get_rows_cols2();
  if (diagnostics::run_stopped())
    return;

  setup_array(nrows, ncols);
  if (diagnostics::run_stopped())
    return;

  strip_cel0_ddr();
  if (diagnostics::run_stopped())
    return;
  // One data record per grid row. A record that ends the reading (the file
  // ends early, or its layout cannot be followed) closes infile1; the rows
  // not read stay void and the conversion goes on.
  row_index = 0;
  for (int record = 0; record < nrows && infile1.is_open(); ++record) {
    get_data(row_index);
    row_index = low16(row_index + 1);
  }
  report_cell_values_beyond_the_grid();
  infile1.close();

  if (float_array) {
    // A 10 m quad: the same reports with the centimetres.
    if (max_float_elevation < min_float_elevation)
      max_float_elevation = min_float_elevation = 0;  // no valid elevation
    console::writef("\nmax_elevation is:  %s\n", console::fixed(max_float_elevation, 2).c_str());
    console::writef("min_elevation is:  %s\n\n", console::fixed(min_float_elevation, 2).c_str());
    get_float_slope(max_float_elevation, min_float_elevation);
    process_float_array();
  } else {
    console::writef("\nmax_elevation is:  %d\n", max_elevation);
    console::writef("min_elevation is:  %d\n\n", min_elevation);
    get_slope(max_elevation, min_elevation);
    process_array(colormap_slope, colormap_intercept);
  }

  OpenForOutput(outfile1, outfileBuffer);
  if (diagnostics::run_stopped())
    return;
  WriteHeaderData(outfile1, nrows, ncols);
  console::writef("nrows is:  %d\n", nrows);
  console::writef("ncols is:  %d\n", ncols);
  Write_to_File(outfile1, nrows, ncols, processed_array);
  if (!outfile1.close())
    diagnostics::error("%s: the file could not be written completely (%s)", outfileBuffer,
                       std::strerror(outfile1.write_error()));
}
