// An SDTS transfer: the folder that holds its modules (or its archive's
// members in memory), found
// through its catalog module (xxxxCATD.DDF) or by their names, the cell
// size its internal spatial reference module (xxxxIREF.DDF) gives and the
// unit of the elevations its data dictionary (xxxxDDSH.DDF) gives, and where
// it lies by its raster definition and external reference (RSDF, XREF).
#ifndef KALVERON_TRANSFER_H
#define KALVERON_TRANSFER_H

#include <string>
#include <vector>

namespace transfer {

// The modules of one transfer, as paths, and the transfer's four-character
// prefix ("7018" of 7018LDEF.DDF). iref and ddsh are empty when there is
// none.
struct Modules {
  std::string ldef, cel0, iref, ddsh, prefix;
  std::string rsdf, xref;  // the raster definition and external reference, or ""

  std::string catalog;              // "" when found by their names
  std::vector<std::string> listed;  // every file the catalog names that is there
  std::string warning;              // what the lookup had to work around, or ""
};

// Finds the modules of the transfer `where` names: a folder, the catalog
// module in one, or the transfer's ldef or cel0 module, which stands for
// the transfer of its prefix in its folder. The catalog's records name each
// module's file; with no catalog, or with one that is not a catalog module
// that can be read (then with a warning), the folder must hold one
// ????LDEF.DDF and one ????CEL0.DDF (in either letter case; of the module's
// prefix when a module is named). False with the reason in `why`, naming
// what was looked for.
bool find_modules(const std::string& where, Modules& found, std::string& why);

// The modules beside an ldef module that share its prefix, from one look
// at its folder: the IREF, DDSH, RSDF and XREF modules ("" where there is
// none), and every module of the prefix (????*.DDF in either letter case)
// as `listed`: the files of its transfer when no catalog lists them.
void find_beside(const std::string& ldef, Modules& found);

// The unit of the elevations, as the DDSH module's record of the attribute
// ELEVATION gives it in capitals ("METERS", "FEET"); "" when the module
// cannot be read or names none.
std::string elevation_unit(const std::string& ddsh);

// A decimal number as the IREF module writes a real: digits with an
// optional sign, point and exponent ("30.0", "1.0E1"); nothing else, not
// even a hexadecimal one, nor blanks. False when the text is not one.
bool read_decimal(const std::string& text, double& value);

// The X and Y resolution (metres from one cell to the next) the IREF module
// gives; false when it cannot be read or gives none, and false with the
// reason in `problem` when what it gives is not a decimal size from 0.01 m
// to 100 km.
bool cell_size(const std::string& iref, double& x, double& y, std::string& problem);

// Where a transfer's quad lies: the UTM position of the centre of its
// top-left (north-west) cell (the raster definition's spatial address SADR,
// through the IREF module's scale factors SFAX, SFAY and offsets XORG, YORG;
// the address is of the cell's centre, or of its top-left corner where the
// ldef's INTR says TL, and then half a cell from the centre), the cell size
// (IREF XHRS, YHRS), and the reference system, zone and horizontal datum
// (XREF RSNM, ZONE, HDAT).
struct Place {
  double easting = 0, northing = 0;
  double cell_x = 0, cell_y = 0;
  std::string system, zone, datum;  // "UTM", "12", the datum's code
};

// False with the reason in `why`, naming the module, when a module that
// places the quad is missing or cannot be read.
bool place_of(const Modules& modules, Place& place, std::string& why);

// A horizontal datum by its name, as the XREF module's code HDAT gives it:
// "NAD27" for NAS, "NAD83" for NAX, "WGS84" for WGE (WGS60, WGS66, WGS72
// for WGA, WGB, WGC); any other code as it stands.
std::string datum_name(const std::string& code);

}  // namespace transfer

#endif
