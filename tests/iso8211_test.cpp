// The general ISO 8211 reader that reads a transfer's catalog and spatial
// reference modules: whole modules from the module writer, subfields by
// their format controls, and inputs that must end in a refusal, not a
// hang or a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "converter/iso8211.h"
#include "sdts_writer.h"
#include "test_support.h"

using namespace testing_support;

namespace {

// The subfield `label` of field `tag` in record `k`.
std::string subfield(const iso8211::Module& module, std::size_t k, const std::string& tag,
                     const std::string& label) {
  for (const auto& [name, value] :
       iso8211::subfields(*module.description.field(tag), *module.records.at(k).field(tag)))
    if (name == label)
      return value;
  return "<none>";
}

TEST(Iso8211, ReadsTheCatalogAndTheSpatialReference) {
  iso8211::Module catalog;
  ASSERT_TRUE(
      iso8211::read_module(sdts::catalog_module({{"LDEF", "Layer Definition", "7018LDEF.DDF"},
                                                 {"CEL0", "Cell Values", "7018CEL0.DDF"}}),
                           catalog));
  ASSERT_EQ(catalog.records.size(), 2u);
  EXPECT_EQ(subfield(catalog, 0, "CATD", "NAME"), "LDEF");
  EXPECT_EQ(subfield(catalog, 1, "CATD", "FILE"), "7018CEL0.DDF");

  iso8211::Module iref;
  ASSERT_TRUE(iso8211::read_module(sdts::iref_module(10, 12.5), iref));
  EXPECT_EQ(subfield(iref, 0, "IREF", "XHRS"), "10.0");
  EXPECT_EQ(subfield(iref, 0, "IREF", "YHRS"), "12.5");
}

TEST(Iso8211, SubfieldsOfFixedWidthAndDelimited) {
  const iso8211::FieldDescription description{"CATD", "MODN!RCID!NAME!FILE", "(A(4),I(6),2A)"};
  const auto values = iso8211::subfields(
      description, Bytes().text("CATD     1LDEF").byte(UT).text("7018LDEF.DDF").str());
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[1], (std::pair<std::string, std::string>{"RCID", "     1"}));
  EXPECT_EQ(values[2].second, "LDEF");
  EXPECT_EQ(values[3].second, "7018LDEF.DDF");
}

// Format controls no field has: too many subfields, groups nested too deep,
// a width of more digits than a number holds. None is read.
TEST(Iso8211, FormatsBeyondAnyFieldAreNotRead) {
  for (const char* formats :
       {"(99999A)", "(9999(9999A))", "((((((((((A))))))))))", "(A(99999999999999999999))"}) {
    SCOPED_TRACE(formats);
    EXPECT_TRUE(iso8211::subfields({"CATD", "NAME", formats}, "LDEF").empty());
  }
}

// The first data record's field, as a view into the module's bytes: where
// it stands, and none where the record is cut short or lacks the field.
TEST(Iso8211, TheFirstRecordsFieldIsWhereTheModuleHoldsIt) {
  const std::string ldef = sdts::ldef_module(470, 350);
  iso8211::DescriptiveRecord description;
  std::string_view field;
  ASSERT_TRUE(iso8211::first_record_field(ldef, "LDEF", description, field));
  EXPECT_EQ(static_cast<std::size_t>(field.data() - ldef.data()) + field.find("470\x1F"
                                                                              "350\x1F"),
            267u);
  EXPECT_EQ(std::string(field.substr(0, 5)), "LDEF\x1F");
  EXPECT_EQ(field.back(), 'E');  // INTR "CE", the terminator left off
  EXPECT_NE(description.field("LDEF"), nullptr);
  EXPECT_FALSE(iso8211::first_record_field(ldef, "CELL", description, field));
  EXPECT_FALSE(
      iso8211::first_record_field(ldef.substr(0, ldef.size() - 1), "LDEF", description, field));
  EXPECT_FALSE(iso8211::first_record_field(ldef.substr(0, 200), "LDEF", description, field));
}

// A field holds just the subfields its description labels: a terminator
// lost or one too many, a fixed-width subfield cut short, is told. ('|'
// stands for the unit terminator.)
TEST(Iso8211, AFieldHoldsJustItsSubfields) {
  const iso8211::FieldDescription variable{"LDEF", "MODN!NROW!NCOL", "(A,2I)"};
  const iso8211::FieldDescription fixed{"CATD", "MODN!RCID!NAME", "(A(4),I(6),A)"};
  const struct {
    const iso8211::FieldDescription& description;
    std::string bytes;
    bool holds;
  } cases[] = {
      {variable, "LDEF|3|4", true},    {variable, "LDEF|3|4|", true},
      {variable, "LDEF|3|", true},  // NCOL empty
      {variable, "LDEF|3", false},  // NCOL missing
      {variable, "LDEF|3|4|5", false}, {fixed, "CATD     1LDEF", true},
      {fixed, "CATD  1", false},
  };
  for (const auto& c : cases) {
    std::string bytes = c.bytes;
    std::replace(bytes.begin(), bytes.end(), '|', '\x1F');
    EXPECT_EQ(iso8211::holds_its_subfields(c.description, bytes), c.holds) << c.bytes;
  }
  EXPECT_FALSE(iso8211::holds_its_subfields({"LDEF", "MODN", "(A"}, "LDEF"));
}

// A reused leader ('R') whose records have no field area: the records
// after it could never end the module, so it is not read.
TEST(Iso8211, AReusedLeaderWithoutFieldAreaEndsTheReading) {
  const std::string catalog = sdts::catalog_module({});
  const std::string empty_area =
      Bytes().text("00035 R     00035   3304").text("CATD000000").byte(FT).str();
  ASSERT_EQ(empty_area.size(), 35u);
  iso8211::Module module;
  EXPECT_FALSE(iso8211::read_module(catalog + empty_area + "more", module));
}

}  // namespace

namespace {

// The last value of subfield `label` as subfields() gives it.
std::string last_of(const iso8211::FieldDescription& description, const std::string& bytes,
                    const std::string& label) {
  std::string text;
  for (const auto& [name, value] : iso8211::subfields(description, bytes))
    if (name == label)
      text = value;
  return text;
}

struct PositionCase {
  const char* labels;
  const char* formats;
  const char* bytes;
};

// A subfield found once by its position reads as subfields() reads it, in
// every shape a CELL field's ROWI can take.
TEST(Iso8211, ASubfieldAtItsPositionIsTheSubfieldOfThatLabel) {
  const PositionCase cases[] = {
      {"MODN!RCID!ROWI!COLI", "(A,3I)", "CEL0\x1F     1\x1F    17\x1F     1\x1F"},
      {"MODN!RCID!ROWI!COLI", "(A(4),3I(6))", "CEL0     1    17     1"},
      {"MODN!RCID!ROWI!COLI", "(A(4),3I(6))", "CEL0     1  "},  // ends inside ROWI
      {"MODN!RCID!ROWI!COLI", "(A(4),3I(6))", "CEL0"},          // ends before it
      {"MODN!ROWI!ROWI", "(A,2I)",
       "CEL0\x1F"
       "3\x1F"
       "9\x1F"},  // the last one counts
      {"MODN!RCID!ROWI", "(A)",
       "CEL0\x1F"
       "1\x1F"
       "17\x1F"},  // labels beyond the formats
      {"MODN!ROWI!ROWI", "(A,I(1))",
       "CEL0\x1F"
       "3"
       "17\x1F"},  // the last one beyond them
      {"MODN!RCID!COLI", "(A,2I)",
       "CEL0\x1F"
       "1\x1F"
       "8\x1F"},  // no ROWI
      {"MODN!RCID!ROWI!COLI", "(A,3I",
       "CEL0\x1F"
       "1\x1F"
       "8\x1F"},  // formats unreadable
      {"", "(A,3I)",
       "CEL0\x1F"
       "1\x1F"
       "8\x1F"},  // no labels
      {"ROWI", "(I(3))", "12"},
  };
  for (const PositionCase& c : cases) {
    const iso8211::FieldDescription cell{"CELL", c.labels, c.formats};
    const iso8211::SubfieldPosition rowi = iso8211::position_of(cell, "ROWI");
    EXPECT_EQ(std::string(iso8211::subfield_at(rowi, c.bytes)), last_of(cell, c.bytes, "ROWI"))
        << c.labels << " " << c.formats;
  }
  EXPECT_FALSE(iso8211::position_of({"CELL", "MODN!RCID", "(A,I)"}, "ROWI").found);
  EXPECT_EQ(iso8211::subfield_at(iso8211::position_of({"CELL", "MODN!ROWI", "(A,I)"}, "ROWI"),
                                 "CEL0\x1F  42\x1F"),
            "  42");
}

}  // namespace
