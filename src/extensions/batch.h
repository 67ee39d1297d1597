// Many transfers in one command: each converted into a folder of images,
// one after another, a failure of one reported and the others going on.
#ifndef KALVERON_BATCH_H
#define KALVERON_BATCH_H

#include <string>
#include <vector>

#include "extensions/range.h"

namespace batch {

// The image a transfer gets in a batch: the name of its archive up to the
// first dot ("1107834" of 1107834.DEM.SDTS.TAR.GZ), of an SRTM tile up to
// the first dot ("N39W106" of N39W106.SRTMGL1.hgt.zip), of its folder, or of
// the folder its catalog is in, with ".tga".
std::string image_name(const std::string& transfer);

// The scene beside an image of a batch: the image's name with ".pov", in
// the printable ASCII POV-Ray reads, each other byte of it as '_'
// ("__ster.pov" beside "\xC3\x98ster.tga").
std::string scene_name(const std::string& image);

// Converts each transfer into `folder` (made if missing), with a scene
// beside each image when `scenes`, and its world file and .prj when
// `worlds` (a transfer that cannot be placed then fails). Standard output gets, for each transfer
// found whose image may be written, a line naming the transfer and its
// image before its reports, and a closing line that counts the images
// written and the transfers that failed. Two transfers that would get one
// image: the second fails. A pattern that matched no file is one report.
// With a range given, each is mapped from it. Gives the exit status: 1 when
// any failed.
int run(const std::string& folder, const std::vector<std::string>& transfers, bool scenes,
        bool worlds, const elevation_range::Range& range);

}  // namespace batch

#endif
