// A transfer as it was shipped: one tar archive of its modules, gzipped
// (xxxx.DEM.SDTS.TAR.GZ, .tgz) or not (.tar). The archive is read whole
// into memory and its regular members held there as the files of a folder
// named like the archive (files.h), where the transfer lookup finds the
// modules as in a folder on disk; nothing is unpacked to disk.
#ifndef KALVERON_ARCHIVE_H
#define KALVERON_ARCHIVE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace archive {

// Whether a name is an archive's: it ends in .tar.gz, .tgz or .tar, in
// either letter case.
bool is_archive_name(const std::string& path);

// The name of an archive without its endings: "1107834" of
// "dems/1107834.DEM.SDTS.TAR.GZ" (everything from the first dot on).
std::string stem(const std::string& path);

// The bytes a gzip stream inflates to, at most `limit` of them. False with
// the reason in `why` when the stream is not gzip, is corrupt, ends early
// or inflates to more.
bool gunzip(std::string_view gzip, std::size_t limit, std::string& bytes, std::string& why);

// The regular files of a tar archive, each as its name (the last part of
// its path) and its bytes, a part of `tar`. The path is the header's, joined to its prefix
// in the POSIX ustar form, or where the header cannot hold it the one a GNU
// long-name record or a POSIX extended header gives ahead of the member
// (whose size it may give too). Links, devices, folders, global extended
// headers and the other kinds of member are passed over, never read as
// files. False with the reason in `why` when a header or an extended header
// is damaged, a member runs past the end of the archive, a long name or
// extended header is followed by no member, the archive ends before its
// closing blocks, or two files have one name.
bool regular_members(std::string_view tar,
                     std::vector<std::pair<std::string, std::string_view>>& files,
                     std::string& why);

// Reads the archive at `path` and holds its regular members in memory as
// the files of the folder `path` (until files::let_go_folder). False with
// the reason, naming the archive, in `why`.
bool hold_as_folder(const std::string& path, std::string& why);

}  // namespace archive

#endif
