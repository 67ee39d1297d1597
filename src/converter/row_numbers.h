// How records left out for their row numbers are reported: placed_row
// (cel0_records.cpp) reports each up to this many, and the end of the
// reading (cel0_reader.cpp) counts the rest in one line.
#ifndef KALVERON_ROW_NUMBERS_H
#define KALVERON_ROW_NUMBERS_H

inline constexpr long kRowNumberReports = 5;

#endif
