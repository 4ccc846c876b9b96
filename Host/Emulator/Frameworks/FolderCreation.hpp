// Creating folders for the file-system framework: every folder made is noted in the host's record
// of created folders, parents first. Any thread.
#pragma once

#include <filesystem>
#include <system_error>

namespace IO {

// Creates the folder and its missing parents; true when the folder exists afterwards.
bool CreateFolderTreeNoted(const std::filesystem::path& folder);
// Creates the one folder (its parent must exist); true when it was created.
bool CreateFolderNoted(const std::filesystem::path& folder);

}  // namespace IO
