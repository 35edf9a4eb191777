/*
 * Tests local log rotation in event delivery. Once the log reaches maximumLogSize, the current
 * file becomes the single old file with suffix ".1" and a new log starts. At most two files exist,
 * and together they hold the newest events in order.
 */
#include "services/EventDelivery.h"

#include "core/Json.h"
#include "services/ServicesFixture.h"

#include <algorithm>

using core::Value;
using services::DeliveryOptions;
using services::EventDelivery;
using testing_services::readLines;

namespace {

class EventDeliveryTest : public testing_services::ServicesTest { };

TEST_F(EventDeliveryTest, TheLocalLogStartsAnewAtItsSizeLimitKeepingOneOldFile)
{
    DeliveryOptions options;
    options.logFile = m_data.path() / "events.jsonl";
    options.maximumLogSize = 200;
    EventDelivery delivery(options, m_loop);
    // The 20-character padding makes each line long enough that 40 events pass the 200-byte limit
    // several times, forcing more than one rotation.
    for (int n = 0; n < 40; ++n)
        delivery.deliver({ { "n", Value(n) }, { "padding", Value(std::string(20, 'x')) } });

    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(m_data.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "events.jsonl", "events.jsonl.1" }));

    // One line more than the limit at most, and the newest events in order across the two files.
    auto old = readLines(m_data.path() / "events.jsonl.1");
    auto current = readLines(options.logFile);
    // lineSize is one line plus its newline; each file may pass the limit by less than one line.
    std::size_t const lineSize = old.at(0).size() + 1;
    EXPECT_LT(std::filesystem::file_size(options.logFile), 200 + lineSize);
    EXPECT_LT(std::filesystem::file_size(m_data.path() / "events.jsonl.1"), 200 + lineSize);
    old.insert(old.end(), current.begin(), current.end());
    // With k lines kept across both files, line i must hold n = 40 - k + i; for k = 9 that is 31
    // to 39, with no gap or reordering at the file boundary.
    for (std::size_t i = 0; i < old.size(); ++i)
        EXPECT_EQ(core::Json::parse(old[i])->find("n")->integerValue(), std::int64_t(40 - old.size() + i)) << old[i];
}

} // namespace
