#pragma once
// assetgen::Catalogue: the content of "GameAssets.plist", built in code by the picture and sound
// families. Keys are key paths: every point steps into a nested dictionary ("sfx.leftSpot.more" is
// the array "more" of the dictionary "leftSpot" of the dictionary "sfx"). Lists are filled by index,
// so a family can name design 2 before design 0; a list with a hole is an error when written.
// Thread-safe: families register from the generator's worker threads.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace assetgen {

class Catalogue {
public:
    // The text at `index` of the list at `keyPath`.
    void setListItem(std::string_view keyPath, std::size_t index, std::string text);
    // Appends to the list at `keyPath` (for lists where the order is only the order of registration).
    void appendListItem(std::string_view keyPath, std::string text);
    // Makes sure a list exists at `keyPath`, even if nothing is ever put in it.
    void declareList(std::string_view keyPath);
    void setNumber(std::string_view keyPath, double value);

    // Writes the XML property list. Answers an error message, or an empty text on success.
    std::string write(std::filesystem::path const& file) const;

    // Every list key path with its items, for checks and tests.
    std::map<std::string, std::vector<std::string>> lists() const;

private:
    struct Node;
    using List = std::map<std::size_t, std::string>;
    using Dictionary = std::map<std::string, std::unique_ptr<Node>>;
    struct Node {
        std::variant<Dictionary, List, double> value;
    };

    Node& nodeAt(std::string_view keyPath);

    mutable std::mutex m_lock;
    Node m_root;
};

std::vector<std::string> splitKeyPath(std::string_view keyPath);

} // namespace assetgen
