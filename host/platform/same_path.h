// SamePath: whether two output paths would write the same file.
//
// The directories are compared through realpath, so "a.png", "./a.png" and
// "sub/../a.png" are one file; a directory that doesn't exist is taken as
// written. Where both files exist already they are also compared by device
// and inode, which catches hard and symbolic links. "-" (standard output)
// is no file and is never the same as a path. On Windows the paths are
// compared whole and without regard to case, as its file systems name
// files, and existing files by volume and file index.
#pragma once

#include <string>

namespace cloudplane {

bool SamePath(const std::string& a, const std::string& b);

}  // namespace cloudplane
