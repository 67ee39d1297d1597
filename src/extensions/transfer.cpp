// An SDTS transfer in a folder, on disk or held in memory from its archive.
// Its catalog/directory module (CATD) has one record a module: the CATD
// field's subfields NAME ("LDEF", "CEL0", "IREF", ...) and FILE (the file
// that holds it). Its internal spatial reference
// module (IREF) gives in the IREF field's subfields XHRS and YHRS the
// distance from one cell to the next, in metres for a DEM. Its data
// dictionary/schema module (DDSH) describes each attribute: the record of
// the cell values' ELEVATION gives their unit in the subfield UNIT
// ("METERS" or "FEET").
// Its raster definition (RSDF) gives the spatial address SADR of the
// top-left cell, which the IREF's scale factors SFAX, SFAY and offsets XORG,
// YORG make UTM metres (the cell's centre, or the point of it the layer
// definition's INTR names), and its external spatial reference (XREF) the
// UTM zone and datum: where the quad lies.
#include "extensions/transfer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "converter/iso8211.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

// A catalog or a spatial reference module is small; anything larger is not one.
constexpr std::size_t kLargestSmallModule = std::size_t{1} << 20;

std::string upper(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

using paths::folder_of;
using paths::name_of;

std::string in_folder(const std::string& folder, const std::string& name) {
  return folder == "." ? name : paths::in_folder(folder, name);
}

std::vector<std::string> names_in(const std::string& folder) {
  return files::names_in(folder);
}

// The files named like ????KIND.DDF in either letter case ("KIND" upper case).
std::vector<std::string> modules_named(const std::vector<std::string>& names,
                                       const std::string& kind) {
  std::vector<std::string> found;
  for (const std::string& name : names)
    if (name.size() == 12 && upper(name.substr(4)) == kind + ".DDF")
      found.push_back(name);
  return found;
}

std::string listed(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names)
    text += (text.empty() ? "" : ", ") + name;
  return text;
}

bool read_small_module(const std::string& path, iso8211::Module& module) {
  std::string bytes;
  return files::read_whole(path, kLargestSmallModule, bytes) && iso8211::read_module(bytes, module);
}

// The subfield `label` of field `tag` in a record, or "".
std::string subfield(const iso8211::Module& module, const iso8211::DataRecord& record,
                     const std::string& tag, const std::string& label) {
  const iso8211::FieldDescription* description = module.description.field(tag);
  const std::string* bytes = record.field(tag);
  if (!description || !bytes)
    return "";
  for (const auto& [name, value] : iso8211::subfields(*description, *bytes))
    if (name == label)
      return value;
  return "";
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  const std::size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The file in `folder` a catalog names: that name, or the one name that
// differs from it only in letter case (transfers unpacked on a system that
// changed the case). "" when there is none, or when two names differ from it
// only in letter case (`ambiguous`). A name that is there but no regular
// file (a directory, a link to a device) is found, for its open to refuse.
std::string file_in(const std::string& folder, const std::string& name, bool* ambiguous = nullptr) {
  if (ambiguous)
    *ambiguous = false;
  if (!name.empty() && files::kind_of(in_folder(folder, name)) != files::Kind::none)
    return in_folder(folder, name);
  std::string match;
  for (const std::string& candidate : names_in(folder)) {
    if (upper(candidate) == upper(name) && candidate != "." && candidate != "..") {
      if (!match.empty()) {
        if (ambiguous)
          *ambiguous = true;
        return "";
      }
      match = candidate;
    }
  }
  return match.empty() ? "" : in_folder(folder, match);
}

constexpr char kNotACatalog[] = ": not a catalog/directory module";

bool from_catalog(const std::string& catalog, transfer::Modules& found, std::string& why) {
  iso8211::Module module;
  if (!read_small_module(catalog, module) || !module.description.field("CATD")) {
    why = catalog + kNotACatalog;
    return false;
  }
  const std::string folder = folder_of(catalog);
  found.catalog = catalog;
  // Each file the catalog names is looked for once.
  std::map<std::string, std::pair<std::string, bool>> looked;
  const auto find = [&](const std::string& name, bool* ambiguous = nullptr) {
    auto at = looked.find(name);
    if (at == looked.end()) {
      bool two = false;
      std::string file = file_in(folder, name, &two);
      at = looked.emplace(name, std::make_pair(std::move(file), two)).first;
    }
    if (ambiguous)
      *ambiguous = at->second.second;
    return at->second.first;
  };
  for (const iso8211::DataRecord& record : module.records) {
    const std::string file = find(trimmed(subfield(module, record, "CATD", "FILE")));
    if (!file.empty())
      found.listed.push_back(file);
  }
  // The first two are needed; without the others the cell size and the
  // unit are the usual ones.
  std::string* wanted[] = {&found.ldef, &found.cel0, &found.iref,
                           &found.ddsh, &found.rsdf, &found.xref};
  const char* kinds[] = {"LDEF", "CEL0", "IREF", "DDSH", "RSDF", "XREF"};
  for (int k = 0; k < 6; ++k) {
    std::string file;
    for (const iso8211::DataRecord& record : module.records)
      if (upper(trimmed(subfield(module, record, "CATD", "NAME"))) == kinds[k])
        file = trimmed(subfield(module, record, "CATD", "FILE"));
    if (file.empty()) {
      if (k >= 2)
        continue;
      why = catalog + ": names no " + kinds[k] + " module";
      return false;
    }
    bool ambiguous = false;
    *wanted[k] = find(file, &ambiguous);
    if (wanted[k]->empty()) {
      if (k >= 2 && !ambiguous) {
        // Named but not there: the transfer is read without it, and says so.
        if (found.warning.empty())
          found.warning = catalog + ": names " + file + " for the " + kinds[k] +
                          " module, which is not in " + folder +
                          "; the transfer is read without it";
        continue;
      }
      why = catalog + ": names " + file + " for the " + kinds[k] + " module, " +
            (ambiguous ? "and " + folder +
                             " holds more than one file of that name in other "
                             "letter cases"
                       : "which is not in " + folder);
      return false;
    }
  }
  found.prefix = name_of(found.ldef).substr(0, 4);
  return true;
}

// The modules named ????LDEF.DDF and ????CEL0.DDF in `folder`; when `prefix`
// is not "", only those of that prefix (in either letter case).
bool from_names(const std::string& folder, transfer::Modules& found, std::string& why,
                const std::string& prefix = "") {
  std::vector<std::string> names;
  for (const std::string& name : names_in(folder))
    if (prefix.empty() || upper(name.substr(0, 4)) == upper(prefix))
      names.push_back(name);
  const std::vector<std::string> ldefs = modules_named(names, "LDEF");
  const std::vector<std::string> cel0s = modules_named(names, "CEL0");
  if (ldefs.size() > 1 || cel0s.size() > 1) {
    why = folder + ": holds more than one transfer (" + listed(ldefs.size() > 1 ? ldefs : cel0s) +
          "); name the catalog module or the modules of one";
    return false;
  }
  if (ldefs.empty() || cel0s.empty()) {
    why = folder + ": holds no " + (ldefs.empty() ? "????LDEF.DDF" : "????CEL0.DDF") +
          " module, nor a catalog module ????CATD.DDF";
    return false;
  }
  if (upper(ldefs[0].substr(0, 4)) != upper(cel0s[0].substr(0, 4))) {
    why = folder + ": holds the modules of two transfers (" + ldefs[0] + ", " + cel0s[0] + ")";
    return false;
  }
  found.ldef = in_folder(folder, ldefs[0]);
  found.cel0 = in_folder(folder, cel0s[0]);
  transfer::find_beside(found.ldef, found);
  found.prefix = ldefs[0].substr(0, 4);
  return true;
}

// The modules through the catalog; when it is not a catalog module that can
// be read, through their names in its folder (of `prefix`, when it is not
// ""), with a warning.
bool from_catalog_or_names(const std::string& catalog, transfer::Modules& found, std::string& why,
                           const std::string& prefix = "") {
  if (from_catalog(catalog, found, why))
    return true;
  if (why != catalog + kNotACatalog)
    return false;
  std::string by_names;
  found = transfer::Modules();
  if (!from_names(folder_of(catalog), found, by_names, prefix)) {
    why += "; " + by_names;
    return false;
  }
  found.warning = why + "; the modules are those named ????LDEF.DDF and ????CEL0.DDF beside it";
  why.clear();
  return true;
}

// A transfer named by its ldef or cel0 module: the transfer of that prefix
// in the module's folder, through its catalog when there is one.
bool from_module(const std::string& module, transfer::Modules& found, std::string& why) {
  const std::string folder = folder_of(module);
  const std::string prefix = name_of(module).substr(0, 4);
  std::vector<std::string> catalogs;
  for (const std::string& catalog : modules_named(names_in(folder), "CATD"))
    if (upper(catalog.substr(0, 4)) == upper(prefix))
      catalogs.push_back(catalog);
  if (catalogs.size() == 1)
    return from_catalog_or_names(in_folder(folder, catalogs[0]), found, why, prefix);
  return from_names(folder, found, why, prefix);
}

// Whether a name is that of a module of a DEM transfer other than its
// catalog: ????LDEF.DDF, ????CEL0.DDF, ????IREF.DDF and the others an SDTS
// DEM transfer holds, in either letter case.
bool names_a_module(const std::string& path) {
  static const char* const kModules[] = {"LDEF", "CEL0", "IDEN", "IREF", "XREF", "SPDM",
                                         "DDDF", "DDOM", "DDSH", "STAT", "DQHL", "DQPA",
                                         "DQAA", "DQLC", "DQCG", "RSDF"};
  const std::vector<std::string> name = {name_of(path)};
  for (const char* module : kModules)
    if (!modules_named(name, module).empty())
      return true;
  return false;
}

}  // namespace

bool transfer::find_modules(const std::string& where, Modules& found, std::string& why) {
  found = Modules();
  const files::Kind kind = files::kind_of(where);
  if (kind == files::Kind::regular && names_a_module(where))
    return from_module(where, found, why);
  if (kind == files::Kind::regular)
    return from_catalog_or_names(where, found, why);
  if (kind != files::Kind::folder) {
    why =
        where + (kind == files::Kind::none ? ": no such file or folder"
                                           : ": neither a file nor a folder (a device or a pipe)");
    return false;
  }
  const std::vector<std::string> catalogs = modules_named(names_in(where), "CATD");
  if (catalogs.size() > 1) {
    why = where + ": holds more than one transfer (" + listed(catalogs) +
          "); name the catalog module of one";
    return false;
  }
  if (catalogs.size() == 1)
    return from_catalog_or_names(in_folder(where, catalogs[0]), found, why);
  return from_names(where, found, why);
}

void transfer::find_beside(const std::string& ldef, Modules& found) {
  found.iref = found.ddsh = found.rsdf = found.xref = "";
  found.listed.clear();
  const std::string name = name_of(ldef);
  if (name.size() < 4)
    return;
  const std::string prefix = upper(name.substr(0, 4));
  const std::string folder = folder_of(ldef);
  const std::vector<std::string> names = names_in(folder);
  const auto beside = [&](const char* kind) {
    for (const std::string& module : modules_named(names, kind))
      if (upper(module.substr(0, 4)) == prefix)
        return in_folder(folder, module);
    return std::string();
  };
  found.iref = beside("IREF");
  found.ddsh = beside("DDSH");
  found.rsdf = beside("RSDF");
  found.xref = beside("XREF");
  for (const std::string& module : names)
    if (module.size() > 8 && upper(module.substr(0, 4)) == prefix &&
        upper(module.substr(module.size() - 4)) == ".DDF")
      found.listed.push_back(in_folder(folder, module));
}

std::string transfer::elevation_unit(const std::string& ddsh) {
  iso8211::Module module;
  if (ddsh.empty() || !read_small_module(ddsh, module))
    return "";
  for (const iso8211::DataRecord& record : module.records) {
    const std::string attribute = upper(trimmed(subfield(module, record, "DDSH", "ATLB")));
    const std::string unit = upper(trimmed(subfield(module, record, "DDSH", "UNIT")));
    if (attribute == "ELEVATION" && !unit.empty())
      return unit;
  }
  return "";
}

bool transfer::read_decimal(const std::string& text, double& value) {
  std::size_t at = 0;
  auto digits = [&] {
    const std::size_t from = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
      ++at;
    return at - from;
  };
  if (at < text.size() && (text[at] == '+' || text[at] == '-'))
    ++at;
  std::size_t mantissa = digits();
  if (at < text.size() && text[at] == '.') {
    ++at;
    mantissa += digits();
  }
  if (mantissa == 0)
    return false;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
      ++at;
    if (digits() == 0)
      return false;
  }
  if (at != text.size())
    return false;
  value = std::strtod(text.c_str(), nullptr);
  return true;
}

namespace {

using transfer::read_decimal;

// A cell size a DEM can have: from a centimetre to 100 km.
bool plausible_cell_size(double metres) {
  return metres >= 0.01 && metres <= 100000;
}

}  // namespace

bool transfer::cell_size(const std::string& iref, double& x, double& y, std::string& problem) {
  problem.clear();
  iso8211::Module module;
  if (iref.empty() || !read_small_module(iref, module) || module.records.empty())
    return false;
  const std::string xhrs = trimmed(subfield(module, module.records[0], "IREF", "XHRS"));
  const std::string yhrs = trimmed(subfield(module, module.records[0], "IREF", "YHRS"));
  if (xhrs.empty() && yhrs.empty())
    return false;
  if (read_decimal(xhrs, x) && read_decimal(yhrs, y) && plausible_cell_size(x) &&
      plausible_cell_size(y))
    return true;
  problem = iref + ": a cell size of \"" + xhrs + "\" by \"" + yhrs +
            "\" metres is none a DEM can have (0.01 m to 100 km)";
  return false;
}

namespace {

// A subfield of a spatial address: a 32-bit binary integer, most
// significant byte first, where the format says B(32); else a decimal.
bool address_component(const std::string& formats, const std::string& text, double& value) {
  if (formats.find("B(32)") != std::string::npos) {
    if (text.size() != 4)
      return false;
    std::uint32_t bits = 0;
    for (char c : text)
      bits = bits << 8 | static_cast<unsigned char>(c);
    value = static_cast<std::int32_t>(bits);
    return true;
  }
  return read_decimal(trimmed(text), value);
}

// The real subfield `label` of the first record's field `tag`.
bool real_subfield(const iso8211::Module& module, const std::string& tag, const std::string& label,
                   double& value) {
  return !module.records.empty() &&
         read_decimal(trimmed(subfield(module, module.records[0], tag, label)), value);
}

// Whether the ldef's INTR gives the spatial address as the top-left corner
// of the cell ("TL") rather than its centre ("CE"). A module that cannot be
// read, or names no point or another one, is taken to give the centre, as
// the DEMs give it.
bool address_is_the_corner(const std::string& ldef) {
  iso8211::Module module;
  return read_small_module(ldef, module) && !module.records.empty() &&
         upper(trimmed(subfield(module, module.records[0], "LDEF", "INTR"))) == "TL";
}

}  // namespace

bool transfer::place_of(const Modules& modules, Place& place, std::string& why) {
  const std::string where = modules.catalog.empty() ? modules.ldef : modules.catalog;
  const struct {
    const std::string& path;
    const char* what;
  } needed[] = {{modules.iref, "internal spatial reference (IREF)"},
                {modules.rsdf, "raster definition (RSDF)"},
                {modules.xref, "external spatial reference (XREF)"}};
  for (const auto& module : needed) {
    if (module.path.empty()) {
      why = where + ": no " + module.what + " module to place the quad by";
      return false;
    }
  }
  iso8211::Module iref, rsdf, xref;
  double sfax, sfay, xorg, yorg;
  if (!read_small_module(modules.iref, iref) || !real_subfield(iref, "IREF", "SFAX", sfax) ||
      !real_subfield(iref, "IREF", "SFAY", sfay) || !real_subfield(iref, "IREF", "XORG", xorg) ||
      !real_subfield(iref, "IREF", "YORG", yorg) ||
      !real_subfield(iref, "IREF", "XHRS", place.cell_x) ||
      !real_subfield(iref, "IREF", "YHRS", place.cell_y) || !plausible_cell_size(place.cell_x) ||
      !plausible_cell_size(place.cell_y)) {
    why = modules.iref + ": no scale factors, offsets and cell size that can be read";
    return false;
  }
  const iso8211::FieldDescription* sadr =
      read_small_module(modules.rsdf, rsdf) ? rsdf.description.field("SADR") : nullptr;
  double x, y;
  if (!sadr || rsdf.records.empty() ||
      !address_component(sadr->formats, subfield(rsdf, rsdf.records[0], "SADR", "X"), x) ||
      !address_component(sadr->formats, subfield(rsdf, rsdf.records[0], "SADR", "Y"), y)) {
    why = modules.rsdf + ": no spatial address (SADR) that can be read";
    return false;
  }
  place.easting = sfax * x + xorg;
  place.northing = sfay * y + yorg;
  if (address_is_the_corner(modules.ldef)) {
    place.easting += place.cell_x / 2;
    place.northing -= place.cell_y / 2;
  }
  if (!read_small_module(modules.xref, xref) || xref.records.empty()) {
    why = modules.xref + ": not an external spatial reference module that can be read";
    return false;
  }
  place.system = upper(trimmed(subfield(xref, xref.records[0], "XREF", "RSNM")));
  place.zone = trimmed(subfield(xref, xref.records[0], "XREF", "ZONE"));
  place.datum = upper(trimmed(subfield(xref, xref.records[0], "XREF", "HDAT")));
  if (place.zone.empty()) {
    why = modules.xref + ": no UTM zone";
    return false;
  }
  return true;
}

std::string transfer::datum_name(const std::string& code) {
  static const char* const kNames[][2] = {{"NAS", "NAD27"}, {"NAX", "NAD83"}, {"WGA", "WGS60"},
                                          {"WGB", "WGS66"}, {"WGC", "WGS72"}, {"WGE", "WGS84"}};
  for (const auto& [known, name] : kNames)
    if (code == known)
      return name;
  return code;
}
