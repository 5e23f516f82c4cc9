// FolderProblem: why files can't be written into a folder, before anything
// is: "" when it is a folder this process may write into, else the reason
// ("No such file or directory", "Not a directory", "Permission denied").
//
// On Windows the name is UTF-8, looked up through the wide API; whether a
// folder takes new files is known there only when one is written, so an
// existing folder has no problem.
#pragma once

#include <string>

namespace cloudplane {

std::string FolderProblem(const std::string& folder);

}  // namespace cloudplane
