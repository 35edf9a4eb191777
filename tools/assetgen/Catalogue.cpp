/*
 * Holds a tree of nested dictionaries whose leaves are index-keyed text lists or numbers, built
 * through dotted key paths and written out as an XML property list. Every public method takes
 * m_lock, and nodeAt, which walks and creates dictionary nodes, runs with that lock held. Lists
 * are maps from index to text, so items may arrive in any order. Gaps are found only by write,
 * which then reports the first missing index instead of writing the file.
 */
#include "Catalogue.h"

#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace assetgen {

// Splits on every '.' and keeps empty parts: "a..b" gives "a", "", "b", and an empty path gives
// one empty part. On the last part point is npos, so point - start is huge and substr takes the
// rest.
std::vector<std::string> splitKeyPath(std::string_view keyPath)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        auto point = keyPath.find('.', start);
        parts.emplace_back(keyPath.substr(start, point - start));
        if (point == std::string_view::npos)
            break;
        start = point + 1;
    }
    return parts;
}

// Descends from the root and makes an empty dictionary node for each missing part, so a new leaf
// stays an empty dictionary until a caller turns it into a list or number. Nodes made before a
// throw stay in the tree.
Catalogue::Node& Catalogue::nodeAt(std::string_view keyPath)
{
    auto parts = splitKeyPath(keyPath);
    Node* node = &m_root;
    for (auto const& part : parts) {
        auto* dictionary = std::get_if<Dictionary>(&node->value);
        if (!dictionary || part.empty())
            throw std::invalid_argument("catalogue key path \"" + std::string(keyPath) + "\" crosses a value that is not a dictionary");
        // operator[] inserts a null pointer for a new key, which the next check replaces.
        auto& child = (*dictionary)[part];
        if (!child)
            child = std::make_unique<Node>();
        node = child.get();
    }
    return *node;
}


void Catalogue::declareList(std::string_view keyPath)
{
    std::lock_guard lock(m_lock);
    auto& node = nodeAt(keyPath);
    // Only an empty dictionary, such as a node nodeAt just made, may become a list. An existing
    // list is left untouched, so declaring it twice does nothing.
    if (auto* dictionary = std::get_if<Dictionary>(&node.value)) {
        if (!dictionary->empty())
            throw std::invalid_argument("catalogue key path \"" + std::string(keyPath) + "\" is a dictionary");
        node.value = List{};
    } else if (!std::holds_alternative<List>(node.value)) {
        throw std::invalid_argument("catalogue key path \"" + std::string(keyPath) + "\" is a number");
    }
}

void Catalogue::setListItem(std::string_view keyPath, std::size_t index, std::string text)
{
    // declareList takes and releases the lock itself, so it must run before the lock is taken here
    // because std::mutex is not recursive. nodeAt then finds the list again under the lock.
    declareList(keyPath);
    std::lock_guard lock(m_lock);
    auto& list = std::get<List>(nodeAt(keyPath).value);
    // The same text at the same index twice is accepted, but a different text there throws.
    auto [slot, inserted] = list.emplace(index, text);
    if (!inserted && slot->second != text)
        throw std::invalid_argument("catalogue list \"" + std::string(keyPath) + "\" names two things at index " + std::to_string(index));
}

void Catalogue::appendListItem(std::string_view keyPath, std::string text)
{
    declareList(keyPath);
    std::lock_guard lock(m_lock);
    auto& list = std::get<List>(nodeAt(keyPath).value);
    // The new index is one past the highest, so appending after setListItem at index 5 lands at 6
    // even while 0 to 4 are empty.
    list.emplace(list.empty() ? 0 : list.rbegin()->first + 1, std::move(text));
}

void Catalogue::setNumber(std::string_view keyPath, double value)
{
    std::lock_guard lock(m_lock);
    auto& node = nodeAt(keyPath);
    auto* dictionary = std::get_if<Dictionary>(&node.value);
    // A number may replace a number or an empty dictionary. A list or a non-empty dictionary
    // throws.
    if (!std::holds_alternative<double>(node.value) && !(dictionary && dictionary->empty()))
        throw std::invalid_argument("catalogue key path \"" + std::string(keyPath) + "\" holds something else");
    node.value = value;
}

std::map<std::string, std::vector<std::string>> Catalogue::lists() const
{
    std::lock_guard lock(m_lock);
    std::map<std::string, std::vector<std::string>> result;
    // Recursive walk that joins keys with '.' to rebuild each list's key path; std::function lets
    // the lambda call itself.
    std::function<void(Node const&, std::string const&)> walk = [&](Node const& node, std::string const& path) {
        if (auto* dictionary = std::get_if<Dictionary>(&node.value)) {
            for (auto const& [key, child] : *dictionary)
                walk(*child, path.empty() ? key : path + "." + key);
        } else if (auto* list = std::get_if<List>(&node.value)) {
            // result[path] creates the entry even for an empty list, so declared lists show up
            // with no items. Items come in index order with any gaps closed up.
            auto& items = result[path];
            for (auto const& [index, text] : *list)
                items.push_back(text);
        }
    };
    walk(m_root, "");
    return result;
}

std::string Catalogue::write(std::filesystem::path const& file) const
{
    std::lock_guard lock(m_lock);
    std::string error;
    std::function<plist_t(Node const&, std::string const&)> convert = [&](Node const& node, std::string const& path) -> plist_t {
        if (auto* dictionary = std::get_if<Dictionary>(&node.value)) {
            plist_t dict = plist_new_dict();
            for (auto const& [key, child] : *dictionary)
                plist_dict_set_item(dict, key.c_str(), convert(*child, path.empty() ? key : path + "." + key));
            return dict;
        }
        if (auto* list = std::get_if<List>(&node.value)) {
            plist_t array = plist_new_array();
            std::size_t expected = 0;
            for (auto const& [index, text] : *list) {
                // Only the first hole is recorded: indices 0 and 2 give "nothing at index 1".
                // Conversion goes on, so the whole tree is still built and freed.
                if (index != expected && error.empty())
                    error = "catalogue list \"" + path + "\" has nothing at index " + std::to_string(expected);
                expected = index + 1;
                plist_array_append_item(array, plist_new_string(text.c_str()));
            }
            return array;
        }
        // Any node that is neither a dictionary nor a list holds a double.
        return plist_new_real(std::get<double>(node.value));
    };
    plist_t root = convert(m_root, "");
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root, &xml, &length);
    plist_free(root);
    // The XML was made even though an error was found; it is freed here and the file is not
    // touched.
    if (!error.empty()) {
        plist_to_xml_free(xml);
        return error;
    }
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        plist_to_xml_free(xml);
        return "cannot write " + file.string();
    }
    bool written = std::fwrite(xml, 1, length, out) == length;
    // fclose runs whatever fwrite returned, and a failed close also counts as a write error.
    written = std::fclose(out) == 0 && written;
    plist_to_xml_free(xml);
    return written ? std::string() : "cannot write " + file.string();
}

} // namespace assetgen
