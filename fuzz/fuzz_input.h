// The fuzzer's input format, shared by the fuzzer and the writer of its
// seeds. The first byte picks the module: even, the bytes after it are the
// ldef module (converted with a small valid cel0 module); odd, bytes 1 and 2
// give a small grid size (each taken modulo 40) and the rest is the cel0
// module.
#ifndef KALVERON_FUZZ_INPUT_H
#define KALVERON_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_input {

constexpr int kLargestSide = 40;  // grid sides of cel0 inputs are below this

// An input that feeds `ldef` as the layer definition.
inline std::string ldef(const std::string& module) {
  return std::string(1, '\0') + module;
}

// An input that feeds `cel0` as the cell values of a rows x cols grid.
inline std::string cel0(int rows, int cols, const std::string& module) {
  return std::string{'\x01', static_cast<char>(rows % kLargestSide),
                     static_cast<char>(cols % kLargestSide)} +
         module;
}

// An input taken apart: which module it is, the grid size of a cel0 input,
// and the module's bytes.
struct Parts {
  bool is_ldef = false;
  int rows = 0, cols = 0;
  std::string module;
};

// False for inputs too short to hold the leading bytes.
inline bool split(const std::uint8_t* data, std::size_t size, Parts& parts) {
  if (size < 3)
    return false;
  parts.is_ldef = data[0] % 2 == 0;
  const std::size_t skip = parts.is_ldef ? 1 : 3;
  parts.rows = parts.is_ldef ? 0 : data[1] % kLargestSide;
  parts.cols = parts.is_ldef ? 0 : data[2] % kLargestSide;
  parts.module.assign(reinterpret_cast<const char*>(data) + skip, size - skip);
  return true;
}

}  // namespace fuzz_input

#endif
