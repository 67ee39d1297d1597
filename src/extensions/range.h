// The elevations every form of the command line maps onto the heights
// when it is given them (--range LOW:HIGH), in place of the data's own
// lowest and highest.
#ifndef KALVERON_RANGE_H
#define KALVERON_RANGE_H

#include <string>

namespace elevation_range {

// The elevations, in metres, the linear map runs between.
struct Range {
  bool given = false;
  double low = 0, high = 0;
  std::string text;  // LOW:HIGH as the command line gave it
};

// LOW:HIGH, two decimal numbers of metres, LOW below HIGH, above -1000 and
// below 1000000; false with the reason, naming the range, in `why` when not.
bool parse(const std::string& text, Range& range, std::string& why);

}  // namespace elevation_range

#endif
