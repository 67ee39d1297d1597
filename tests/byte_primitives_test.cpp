// The five byte primitives the module readers walk with, and the decimal
// numbers they read.
#include <gtest/gtest.h>

#include <string_view>

#include "converter/decimal_field.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// A case reads `input`; `next` is the byte that must follow what the call
// consumed, or -1 when the call must have reached the end of the file.
struct DigitCase : NamedCase {
  // Here '#' stands behind what the call should consume. A call that takes one byte too many or
  // too few is found out by the byte read next.
  std::string input;
  // The index of the last byte to read, so the width is one more: 4 reads five bytes. The
  // get_target cases leave it at 0, unused.
  int argument;  // byte_number for get_length
  int expected;
  int next;
};

class GetLength : public ::testing::TestWithParam<DigitCase> {};

TEST_P(GetLength, ConsumesItsWidthAndConverts) {
  const DigitCase& c = GetParam();
  StageFixture stage;
  files::InputFile& in = stage.open(c.input);
  EXPECT_EQ(stage.converter.get_length(in, static_cast<std::int16_t>(c.argument)), c.expected);
  // When next is -1 this read itself meets the end of the file, and at_end() is asked after it.
  EXPECT_EQ(in.get(), c.next);
  EXPECT_EQ(in.at_end(), c.next < 0);
}

// Blanks and a sign may come before the digits, and the first other character ends the number,
// while the full width is still consumed. The result is cut to 16 bits with a sign: 99999 - 65536
// = 34463, which reads as 34463 - 65536 = -31073. A width of -1 + 1 = 0 consumes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, GetLength,
    ::testing::Values(DigitCase{{"record length"}, "00037#", 4, 37, '#'},
                      DigitCase{{"three digits before a terminator"}, "12\x1E#", 2, 12, '#'},
                      DigitCase{{"blanks before digits"}, "  42 #", 4, 42, '#'},
                      DigitCase{{"sign"}, "-0012#", 4, -12, '#'},
                      DigitCase{{"plus sign"}, "+7   #", 4, 7, '#'},
                      DigitCase{{"no digits"}, "ab123#", 4, 0, '#'},
                      DigitCase{{"low 16 bits kept"}, "99999#", 4, -31073, '#'},
                      DigitCase{{"end of file inside"}, "12", 4, 12, -1},
                      DigitCase{{"empty file"}, "", 4, 0, -1},
                      DigitCase{{"negative width reads nothing"}, "5#", -1, 0, '5'}),
    CaseName());

// A number's characters fed as a text, whole or in two parts at every
// place, read as the same characters fed one at a time: blanks, signs,
// digits and what ends them, beyond 16 and 32 bits.
TEST(DecimalField, FedAsATextIsFedACharacterAtATime) {
  const std::string_view texts[] = {"",
                                    "   ",
                                    "00037",
                                    "  42 ",
                                    "-0012",
                                    "+7   ",
                                    "ab123",
                                    "99999",
                                    "12\x1E",
                                    "- 5",
                                    "+-3",
                                    "\t\r 8",
                                    "32768",
                                    "032767",
                                    "1234567890123",
                                    "4294967297",
                                    "\x85"
                                    "12",
                                    "7-7",
                                    " +",
                                    "0"};
  for (std::string_view text : texts) {
    decimal_field::DecimalField one_at_a_time;
    // The cast keeps a byte such as 0x85 from turning negative where char is signed.
    for (char c : text)
      one_at_a_time.feed(static_cast<unsigned char>(c));
    // Runs through both ends, so one of the parts may be empty. For "-0012" the split at 1 leaves
    // the sign alone in the first part, so the field must remember it from one feed to the next.
    for (std::size_t split = 0; split <= text.size(); ++split) {
      decimal_field::DecimalField as_text;
      as_text.feed(text.substr(0, split));
      as_text.feed(text.substr(split));
      EXPECT_EQ(as_text.value(), one_at_a_time.value()) << '"' << text << "\" at " << split;
      EXPECT_EQ(as_text.has_digit(), one_at_a_time.has_digit()) << '"' << text << '"';
      EXPECT_EQ(as_text.beyond_16_bits(), one_at_a_time.beyond_16_bits()) << '"' << text << '"';
    }
  }
}

class GetTarget : public ::testing::TestWithParam<DigitCase> {};

// Whatever the number looks like, the call must stop just behind the unit terminator 0x1F, or at
// the end of the file if there is none.
TEST_P(GetTarget, ConsumesThroughTheUnitTerminator) {
  const DigitCase& c = GetParam();
  StageFixture stage;
  files::InputFile& in = stage.open(c.input);
  EXPECT_EQ(stage.converter.get_target(in), c.expected);
  EXPECT_EQ(in.get(), c.next);
}

// In "47", 0x1E, "0" the digits end at 0x1E, and the 0 behind it is consumed but not counted. Long
// runs keep their low 16 bits: 1234567 - 18 * 65536 = 54919, which reads as -10617, and 4294967297
// is 2^32 + 1, which gives 1.
INSTANTIATE_TEST_SUITE_P(
    Table, GetTarget,
    ::testing::Values(DigitCase{{"plain count"}, "470\x1F#", 0, 470, '#'},
                      DigitCase{{"two blanks first"}, "  470\x1F#", 0, 470, '#'},
                      DigitCase{{"leading zeros"}, "00470\x1F#", 0, 470, '#'},
                      DigitCase{{"stops at a non-digit"},
                                "47\x1E"
                                "0\x1F#",
                                0,
                                47,
                                '#'},
                      DigitCase{{"empty subfield"}, "\x1F#", 0, 0, '#'},
                      // Longer than five characters: the whole run converts.
                      DigitCase{{"seven digits"}, "1234567\x1F#", 0, -10617, '#'},
                      DigitCase{{"32-bit wrap"}, "4294967297\x1F#", 0, 1, '#'},
                      DigitCase{{"no terminator before the end"}, "470", 0, 470, -1}),
    CaseName());

TEST(Strip, SkipsCountBytesAndNothingForZeroOrLess) {
  StageFixture stage;
  files::InputFile& in = stage.open("abcdef");
  stage.converter.strip(in, 0);
  stage.converter.strip(in, -5);
  // The first byte is still there, so neither count moved the position, and the negative one did
  // not go backwards.
  EXPECT_EQ(in.get(), 'a');
  stage.converter.strip(in, 3);
  // The read above took 'a', so skipping three passes b, c and d.
  EXPECT_EQ(in.get(), 'e');
  stage.converter.strip(in, 30000);  // stops at the end of the file
  EXPECT_TRUE(in.at_end());
}

TEST(ReadOneByte, ReadsEveryByteUnformattedAndZeroAtTheEnd) {
  StageFixture stage;
  files::InputFile& in = stage.open(Bytes().bytes({' ', '\n', 0x00, 0xFF}).str());
  // A blank, a line feed and a zero byte are data here: formatted input would skip the first two.
  for (int expected : {0x20, 0x0A, 0x00, 0xFF})
    EXPECT_EQ(stage.converter.ReadOneByte(in), expected);
  EXPECT_FALSE(in.at_end());
  // Zero is also the value of the third byte above, so the result alone does not tell the end of
  // the file; at_end() does, once a read has gone past the last byte.
  EXPECT_EQ(stage.converter.ReadOneByte(in), 0);
  EXPECT_TRUE(in.at_end());
}

TEST(LittleEndian, FirstArgumentIsTheMoreSignificantByte) {
  StageFixture stage;
  kalveron_probe& k = stage.converter;
  // 0x01 * 256 + 0xF4 = 256 + 244 = 500. The result is unsigned, so 0x8001 is 32769 and turns into
  // -32767 when the caller casts it to 16 bits with a sign.
  EXPECT_EQ(k.LittleEndian(0x01, 0xF4), 500);
  EXPECT_EQ(k.LittleEndian(0x80, 0x01), 32769);
  EXPECT_EQ(static_cast<std::int16_t>(k.LittleEndian(0x80, 0x01)), -32767);
  EXPECT_EQ(k.LittleEndian(0xF4, 0x01), 0xF401);
}

}  // namespace
