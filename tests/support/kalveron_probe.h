// The one way into the converter's state for tests that drive a single
// stage: a converter whose members the stages share are public, set before
// a stage runs and read after it. Nothing outside the tests uses it.
#ifndef KALVERON_TESTS_KALVERON_PROBE_H
#define KALVERON_TESTS_KALVERON_PROBE_H

#include "converter/KALVERON.h"
#include "platform/diagnostics.h"

class kalveron_probe : public kalveron {
public:
  // A converter of starting values, in a run begun clean: each test's
  // reports are its own.
  explicit kalveron_probe(starting_values_only_t) : kalveron(starting_values_only) {
    diagnostics::begin_run();
  }

  using kalveron::cel0_layout;
  using kalveron::cel0_name;
  using kalveron::col_counter;
  using kalveron::colormap_intercept;
  using kalveron::colormap_slope;
  using kalveron::counter;
  using kalveron::data_elements;
  using kalveron::data_offset;
  using kalveron::data_pointer;
  using kalveron::ddr_bytes;
  using kalveron::elevrange;
  using kalveron::float_array;
  using kalveron::highest_valid;
  using kalveron::holds_the_console;
  using kalveron::infile1;
  using kalveron::infileBuffer;
  using kalveron::ldef_fileBuffer;
  using kalveron::ldef_name;
  using kalveron::leader_id;
  using kalveron::longest_record;
  using kalveron::lowest_valid;
  using kalveron::max_elevation;
  using kalveron::max_float_elevation;
  using kalveron::min_elevation;
  using kalveron::min_float_elevation;
  using kalveron::mirror_array;
  using kalveron::ncols;
  using kalveron::nrows;
  using kalveron::outfile1;
  using kalveron::outfileBuffer;
  using kalveron::output_name;
  using kalveron::processed_array;
  using kalveron::raw_array;
  using kalveron::record_buffer;
  using kalveron::record_bytes;
  using kalveron::row_counter;
  using kalveron::row_index;
  using kalveron::tempchar;
};

#endif
