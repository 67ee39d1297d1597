// The world file and the .prj of an image. Their numbers are written by the
// standard library's shortest exact conversion (std::to_chars), which
// knows no locale and is the same on every system: the same bytes on Linux
// and on Windows, and the number read back is the number written.
#include "extensions/world_file.h"

#include <charconv>
#include <cstdint>

#include "extensions/formats/height_image.h"
#include "extensions/outputs.h"
#include "platform/diagnostics.h"
#include "platform/paths.h"

namespace {

// A number in the fewest decimal digits that read back as the same double,
// in plain notation ("30", "412350", "0.5", "-30").
std::string decimal(double value) {
  if (value == 0)
    value = 0;  // no "-0"
  char text[400];
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return std::string(text, written.ptr);
}

// The datums a .prj names, as ESRI's WKT names them and their spheroids.
struct Datum {
  const char* name;       // as transfer::datum_name gives it
  const char* projected;  // the prefix of the projected system's name
  const char* geographic;
  const char* datum;
  const char* spheroid;  // its name, semi-major axis and inverse flattening
};

constexpr Datum kDatums[] = {
    {"NAD27", "NAD_1927", "GCS_North_American_1927", "D_North_American_1927",
     "\"Clarke_1866\",6378206.4,294.978698213898"},
    {"NAD83", "NAD_1983", "GCS_North_American_1983", "D_North_American_1983",
     "\"GRS_1980\",6378137.0,298.257222101"},
    {"WGS84", "WGS_1984", "GCS_WGS_1984", "D_WGS_1984", "\"WGS_1984\",6378137.0,298.257223563"},
};

const Datum* datum_of(const transfer::Place& place) {
  const std::string name = transfer::datum_name(place.datum);
  for (const Datum& datum : kDatums)
    if (name == datum.name)
      return &datum;
  return nullptr;
}

// The UTM zone, 1 to 60; 0 when the text is none.
int zone_of(const transfer::Place& place) {
  int zone = 0;
  for (char c : place.zone) {
    if (c < '0' || c > '9' || zone > 60)
      return 0;
    zone = zone * 10 + (c - '0');
  }
  return zone <= 60 ? zone : 0;
}

bool write_text(const std::string& path, const std::string& text) {
  return outputs::write_file(path, outputs::Reported::as_image, [&](ByteSink& sink) {
    sink.put(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  });
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back()))
    text.remove_suffix(1);
  return text;
}

}  // namespace

world_file::Files world_file::files_of(const std::string& image) {
  const std::string name = paths::name_of(image);
  const std::size_t dot = name.rfind('.');
  const std::string stem =
      image.substr(0, image.size() - (dot == std::string::npos ? 0 : name.size() - dot));
  return {stem + "." + height_image::world_file_extension(image), stem + ".prj"};
}

bool world_file::place_of(const transfer::Modules& modules, transfer::Place& place) {
  std::string why;
  if (!transfer::place_of(modules, place, why)) {
    diagnostics::error("%s, which --world-file needs; nothing was written", why.c_str());
    return false;
  }
  return describes(place, modules.xref);
}

bool world_file::describes(const transfer::Place& place, const std::string& xref) {
  if (place.system == "GEOGRAPHIC") {
    if (datum_of(place))
      return true;
    diagnostics::error("%s: the datum %s, where --world-file names NAD27, NAD83 and WGS84; nothing "
                       "was written",
                       xref.c_str(), transfer::datum_name(place.datum).c_str());
    return false;
  }
  if (!place.system.empty() && place.system != "UTM") {
    diagnostics::error("%s: the reference system %s, where --world-file knows UTM alone; nothing "
                       "was written",
                       xref.c_str(), place.system.c_str());
    return false;
  }
  if (zone_of(place) == 0) {
    diagnostics::error("%s: the UTM zone \"%s\", none from 1 to 60 that --world-file can name; "
                       "nothing was written",
                       xref.c_str(), place.zone.c_str());
    return false;
  }
  if (!datum_of(place)) {
    diagnostics::error("%s: the datum %s, where --world-file names NAD27, NAD83 and WGS84; nothing "
                       "was written",
                       xref.c_str(), transfer::datum_name(place.datum).c_str());
    return false;
  }
  return true;
}

std::string world_file::world_text(const transfer::Place& place) {
  return decimal(place.cell_x) + "\n0\n0\n" + decimal(-place.cell_y) + "\n" +
         decimal(place.easting) + "\n" + decimal(place.northing) + "\n";
}

// Universal Transverse Mercator, the northern zones: false easting 500 km,
// the zone's central meridian, scale 0.9996; or longitude and latitude on
// the datum.
std::string world_file::prj_text(const transfer::Place& place) {
  const Datum& datum = *datum_of(place);
  if (place.system == "GEOGRAPHIC")
    return std::string("GEOGCS[\"") + datum.geographic + "\",DATUM[\"" + datum.datum +
           "\",SPHEROID[" + datum.spheroid +
           "]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";
  const int zone = zone_of(place);
  return std::string("PROJCS[\"") + datum.projected + "_UTM_Zone_" + std::to_string(zone) +
         "N\",GEOGCS[\"" + datum.geographic + "\",DATUM[\"" + datum.datum + "\",SPHEROID[" +
         datum.spheroid +
         "]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
         "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],"
         "PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\"," +
         std::to_string(6 * zone - 183) +
         ".0],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_Origin\",0.0],"
         "UNIT[\"Meter\",1.0]]";
}

bool world_file::write(const std::string& image, const transfer::Place& place) {
  const Files files = files_of(image);
  return write_text(files.world, world_text(place)) && write_text(files.prj, prj_text(place));
}

bool world_file::is_world_file(std::string_view text) {
  text = trimmed(text);
  int lines = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    double value;
    if (++lines > 6 || !transfer::read_decimal(std::string(line), value))
      return false;
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines == 6;
}

bool world_file::is_wkt(std::string_view text) {
  text = trimmed(text);
  std::size_t at = 0;
  while (at < text.size() && ((text[at] >= 'A' && text[at] <= 'Z') || text[at] == '_' ||
                              (at > 0 && text[at] >= '0' && text[at] <= '9')))
    ++at;
  if (at == 0 || at == text.size() || text[at] != '[')
    return false;
  // The brackets outside quoted names, the first closed by the last.
  int depth = 0;
  bool quoted = false;
  for (std::size_t k = at; k < text.size(); ++k) {
    const char c = text[k];
    if (static_cast<unsigned char>(c) < 0x20 && !is_blank(c))
      return false;
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && (c == '[' || c == ']'))
      depth += c == '[' ? 1 : -1;
    if (depth == 0 && k + 1 < text.size())
      return false;
  }
  return depth == 0 && !quoted;
}
