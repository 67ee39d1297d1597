// Names for the cases of table-driven tests, so that every listed test says
// what it checks and is listed the same on every run: each case carries a
// short description, which names the test (as an identifier) and is what
// GoogleTest prints for the case.
#ifndef KALVERON_CASE_NAMES_H
#define KALVERON_CASE_NAMES_H

#include <cctype>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "sdts_writer.h"

namespace testing_support {

// The base of every table case: its description, as in "blanks before
// digits". Derived cases are initialised as {{"description"}, fields...}.
struct NamedCase {
  const char* name;
};

inline std::ostream& operator<<(std::ostream& os, const NamedCase& c) {
  return os << c.name;
}

// "blanks before digits" -> "BlanksBeforeDigits": letters and digits kept,
// every word capitalised, everything else dropped.
inline std::string identifier(const std::string& description) {
  std::string id;
  bool word_start = true;
  for (char c : description) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      id += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      word_start = false;
    } else {
      word_start = true;
    }
  }
  return id;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for any case with a name.
struct CaseName {
  template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return identifier(info.param.name);
  }
};

}  // namespace testing_support

namespace sdts {

// A cel0 record layout as a test lists it.
inline const char* layout_name(Layout layout) {
  return layout == Layout::own_leaders ? "OwnLeaders" : "ReusedLeader";
}

inline void PrintTo(Layout layout, std::ostream* os) {
  *os << layout_name(layout);
}

}  // namespace sdts

namespace testing_support {

// The name generator for tests over the record layouts.
struct LayoutName {
  std::string operator()(const ::testing::TestParamInfo<sdts::Layout>& info) const {
    return sdts::layout_name(info.param);
  }
};

}  // namespace testing_support

#endif
