#pragma once
// services::DataDirectory: the folder where the services keep what they write (event logs, identities,
// fetched configuration): "<$XDG_DATA_HOME or ~/.local/share>/zorbel", unless an override names
// another folder (tests, the headless host). The folder is made when something is written into it.

#include <filesystem>
#include <optional>

namespace services::DataDirectory {

std::filesystem::path path();
// Another folder for everything made after this call; nothing returns to the default.
void setOverride(std::optional<std::filesystem::path> directory);

} // namespace services::DataDirectory
