// The driver scripts table-look.txt (tablet) and table-look-phone.txt (phone) play a party in the
// real app and dump the view tree at serving, while the guests ask for a tissue, a cookie and a drink,
// and at the game-over menu. Read back from those dumps: every request bubble lies on the screen
// beside a guest with its picture inside it, the cloth covers the table, and nothing of the table is
// left at the end.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#if defined(ZORBEL_DRIVER) && defined(ZORBEL_SCRIPTS)

namespace {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    bool contains(Box const& o) const
    {
        constexpr double slack = 0.01;
        return o.x >= x - slack && o.y >= y - slack && o.x + o.w <= x + w + slack && o.y + o.h <= y + h + slack;
    }
    bool intersects(Box const& o) const { return o.x < x + w && x < o.x + o.w && o.y < y + h && y < o.y + o.h; }
};

// One line of a dump: the view's class, its frame in its parent and on the screen (the origins of its
// ancestors added; the scene's views carry no transforms that matter here), whether it shows.
struct Node {
    std::string className;
    Box frame;
    Box onScreen;
    bool shows = true;
    std::string picture;
    int parent = -1;
};

std::vector<Node> readDump(std::filesystem::path const& file)
{
    std::vector<Node> nodes;
    std::vector<int> open; // the last node at each depth
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        auto const indent = line.find_first_not_of(' ');
        if (indent == std::string::npos)
            continue;
        std::size_t const depth = indent / 2;
        Node node;
        std::istringstream words(line.substr(indent));
        words >> node.className;
        double alpha = 1;
        bool hidden = false;
        for (std::string word; words >> word;) {
            if (word.rfind("frame=(", 0) == 0)
                std::sscanf(word.c_str(), "frame=(%lf,%lf,%lf,%lf)", &node.frame.x, &node.frame.y, &node.frame.w, &node.frame.h);
            else if (word.rfind("alpha=", 0) == 0)
                alpha = std::atof(word.c_str() + 6);
            else if (word == "hidden")
                hidden = true;
            else if (word.rfind("picture=", 0) == 0)
                node.picture = word.substr(8);
        }
        open.resize(depth);
        node.parent = depth ? open.back() : -1;
        node.onScreen = node.frame;
        node.shows = !hidden && alpha > 0.01;
        if (node.parent >= 0) {
            auto const& parent = nodes[std::size_t(node.parent)];
            node.onScreen.x += parent.onScreen.x;
            node.onScreen.y += parent.onScreen.y;
            node.shows = node.shows && parent.shows;
        }
        open.push_back(int(nodes.size()));
        nodes.push_back(node);
    }
    return nodes;
}

std::vector<Node const*> childrenOf(std::vector<Node> const& nodes, Node const& parent)
{
    std::vector<Node const*> found;
    for (auto const& node : nodes)
        if (node.parent >= 0 && &nodes[std::size_t(node.parent)] == &parent)
            found.push_back(&node);
    return found;
}

class TableLookScript : public testing::TestWithParam<char const*> {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("zorbel-table-look-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Runs the script in the test's folder, where its dumps land; answers the driver's exit status.
    int play(std::string const& script)
    {
        std::string const command = "cd '" + folder.string() + "' && '" ZORBEL_DRIVER "' '" ZORBEL_SCRIPTS "/" + script + "' > trace.txt 2> errors.txt";
        int const status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string errors() const
    {
        std::ifstream in(folder / "errors.txt");
        return { std::istreambuf_iterator<char>(in), {} };
    }

    std::filesystem::path folder;
};

} // namespace

TEST_P(TableLookScript, BubblesClothAndTheClearedTableAsTheChildSeesThem)
{
    ASSERT_EQ(play(GetParam()), 0) << errors();

    // Each waiting phase shows its kind of request at least once; every bubble that shows is wholly
    // on the screen, over a guest's mat, with its picture inside it.
    struct Phase {
        char const* files;
        char const* picture;
    };
    for (auto const& phase : { Phase { "tissue-", "servetthallare_mini" }, Phase { "cookie-", "cookie_" }, Phase { "drink-", "kanna_mini" } }) {
        int dumps = 0, seen = 0;
        for (int n = 0;; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%02d.txt", phase.files, n);
            if (!std::filesystem::exists(folder / name))
                break;
            ++dumps;
            auto const nodes = readDump(folder / name);
            ASSERT_FALSE(nodes.empty()) << name;
            auto const screen = nodes.front().frame;
            for (auto const& node : nodes) {
                if (node.className != "SpeachBubble" || !node.shows)
                    continue;
                SCOPED_TRACE(testing::Message() << name << ", a bubble showing " << node.picture);
                EXPECT_TRUE(screen.contains(node.onScreen)) << "off the screen";
                auto const content = childrenOf(nodes, node);
                ASSERT_EQ(content.size(), 1u);
                EXPECT_TRUE((Box { 0, 0, node.frame.w, node.frame.h }).contains(content.front()->frame)) << content.front()->picture << " outside its bubble";
                bool besideAGuest = false;
                for (auto const& mat : nodes)
                    besideAGuest = besideAGuest || (mat.className == "PlaceMat" && mat.onScreen.intersects(node.onScreen));
                EXPECT_TRUE(besideAGuest);
                seen += content.front()->picture.find(phase.picture) != std::string::npos;
            }
        }
        EXPECT_GT(dumps, 0) << phase.files;
        EXPECT_GT(seen, 0) << "no " << phase.picture << " request in the " << phase.files << " dumps";
    }

    // At serving the cloth covers the table picture's frame.
    auto const serving = readDump(folder / "serving.txt");
    Node const* cloth = nullptr;
    Node const* table = nullptr;
    for (auto const& node : serving) {
        if (node.className == "TableClothView")
            cloth = &node;
        if (node.picture.rfind("scene_table", 0) == 0)
            table = &node;
    }
    ASSERT_TRUE(cloth && table);
    EXPECT_TRUE(cloth->onScreen.contains(table->onScreen));

    // At the game-over menu no piece of the table shows on the screen.
    auto const over = readDump(folder / "game-over.txt");
    ASSERT_FALSE(over.empty());
    for (auto const& node : over) {
        bool const tablePiece = node.className == "Pot" || node.className == "CookiePlate" || node.className == "TissueDispenser" || node.className == "Radio"
            || node.className == "Light" || node.className == "Accessory" || node.className == "Cup" || node.className == "Tissue";
        if (tablePiece && node.shows) {
            EXPECT_FALSE(over.front().frame.intersects(node.onScreen)) << node.className << " is left on the table";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TableLookScript, testing::Values("table-look.txt", "table-look-phone.txt"),
    [](auto const& info) { return std::string(info.param).find("phone") != std::string::npos ? std::string("Phone") : std::string("Tablet"); });

#endif
