/*
 * Splits the text at its first colon, converts both halves with strtod, and accepts them only once
 * syntax, order and bounds have passed in that order, the first failure giving the reason.
 */
#include "extensions/range.h"

#include <cmath>
#include <cstdlib>

bool elevation_range::parse(const std::string& text, Range& range, std::string& why) {
  range.given = false;
  range.text = text;
  const std::size_t colon = text.find(':');
  const std::string low = text.substr(0, colon);
  const std::string high = colon == std::string::npos ? "" : text.substr(colon + 1);
  char* low_end = nullptr;
  char* high_end = nullptr;
  range.low = std::strtod(low.c_str(), &low_end);
  range.high = std::strtod(high.c_str(), &high_end);
  // strtod alone would also take leading spaces, hexadecimal, "inf" and "nan"; this test refuses
  // them, and the empty half of "5:".
  auto decimal = [](const std::string& number) {
    return !number.empty() && number.find_first_not_of("+-.0123456789eE") == std::string::npos;
  };
  const std::string named = "--range " + text + ": ";
  // "1e:5" has only permitted characters, but strtod stops at the e, which the end pointer shows;
  // "1:2:3" fails on its high half "2:3", and 1e999 overflows to infinity.
  if (colon == std::string::npos || !decimal(low) || !decimal(high) || *low_end != '\0' ||
      *high_end != '\0' || !std::isfinite(range.low) || !std::isfinite(range.high))
    why = named + "not LOW:HIGH, two numbers of metres";
  else if (!(range.low < range.high))
    why = named + "LOW must lie below HIGH";
  else if (!(range.low > -1000))  // elevations that count lie above -1000
    why = named + "LOW must lie above -1000 m, where the void begins";
  else if (!(range.high < 1e6))
    why = named + "HIGH must lie below 1000000 m";
  else
    range.given = true;
  // After a refusal low and high still hold what strtod made of the text, so they count only when
  // given is true.
  return range.given;
}
