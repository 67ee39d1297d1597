// The numbers of the two modules' fixed-width and variable-width fields,
// read a character at a time as C's conversion reads them.
#ifndef KALVERON_DECIMAL_FIELD_H
#define KALVERON_DECIMAL_FIELD_H

#include <cstdint>
#include <string_view>

#include "converter/low16.h"
#include "platform/files.h"

namespace decimal_field {

constexpr int kUnitTerminator = 0x1F;

// A decimal number as C's conversion reads it, fed one character at a time:
// leading white space, one optional sign, then digits up to the first other
// character. The number is formed in 32 bits (wrapping) and its low 16 bits
// are the value; no digit at all gives 0.
class DecimalField {
public:
  void feed(int c) {
    if (state_ == State::leading) {
      if (is_blank(c))
        return;
      state_ = State::digits;
      if (c == '+' || c == '-') {
        negative_ = c == '-';
        return;
      }
    }
    if (state_ == State::digits) {
      if (c >= '0' && c <= '9') {
        magnitude_ = magnitude_ * 10u + static_cast<std::uint32_t>(c - '0');
        has_digit_ = true;
        beyond_16_bits_ = beyond_16_bits_ || magnitude_ > 32767;
      } else {
        state_ = State::done;
      }
    }
  }

  // The same as feeding the characters of `text` in turn.
  void feed(std::string_view text) {
    std::size_t k = 0;
    if (state_ == State::leading) {
      while (k < text.size() && is_blank(text[k]))
        ++k;
      if (k == text.size())
        return;
      state_ = State::digits;
      if (text[k] == '+' || text[k] == '-')
        negative_ = text[k++] == '-';
    }
    if (state_ == State::digits) {
      for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
        magnitude_ = magnitude_ * 10u + static_cast<std::uint32_t>(text[k] - '0');
        has_digit_ = true;
        beyond_16_bits_ = beyond_16_bits_ || magnitude_ > 32767;
      }
      if (k < text.size())
        state_ = State::done;
    }
  }

  bool has_digit() const { return has_digit_; }
  // More than 32767, in magnitude, at any digit: a count no grid can have.
  bool beyond_16_bits() const { return beyond_16_bits_; }

  std::int16_t value() const { return low16(negative_ ? 0u - magnitude_ : magnitude_); }

private:
  static bool is_blank(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  enum class State { leading, digits, done };
  State state_ = State::leading;
  bool negative_ = false;
  bool has_digit_ = false;
  bool beyond_16_bits_ = false;
  std::uint32_t magnitude_ = 0;
};

// A fixed-width digit field: all `width` characters are consumed (fewer at
// the end of the file) whatever they hold.
inline DecimalField read_fixed_field(files::InputFile& in, int width) {
  DecimalField field;
  if (width <= 0)
    return field;  // nothing to read
  const std::string_view ahead = in.peek(static_cast<std::size_t>(width));
  if (ahead.size() >= static_cast<std::size_t>(width)) {  // the usual case: all read ahead
    field.feed(ahead.substr(0, static_cast<std::size_t>(width)));
    in.skip(static_cast<std::size_t>(width));
    return field;
  }
  for (int k = 0; k < width; ++k) {
    int c = in.get();
    if (c < 0)
      break;
    field.feed(c);
  }
  return field;
}

// A variable-width subfield: everything up to and including its unit
// terminator is consumed, and the characters before it converted.
inline DecimalField read_variable_field(files::InputFile& in) {
  DecimalField field;
  for (;;) {
    int c = in.get();
    if (c < 0 || c == kUnitTerminator)
      break;
    field.feed(c);
  }
  return field;
}

}  // namespace decimal_field

#endif
