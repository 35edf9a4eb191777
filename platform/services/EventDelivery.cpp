/*
 * Sends events either to a collector in batches or straight to a JSON-lines file. deliver() makes
 * each event JSON-safe, then appends it to the log or queues it. sendBatch() moves up to batchSize
 * events from m_queue into m_inFlight and posts them, and batchSucceeded() or batchFailed()
 * decides when the next flush happens. A non-empty m_inFlight blocks a second batch. The
 * destructor drops the client and writes every unsent event to the log.
 */
#include "services/EventDelivery.h"

#include "core/Json.h"
#include "core/Log.h"
#include "net/HttpClient.h"
#include "services/ServiceAddress.h"

#include <glib.h>

#include <cmath>
#include <ctime>
#include <fstream>

namespace services {

namespace {

std::string isoDate(core::Date date)
{
    // Splits Unix seconds into whole seconds and rounded milliseconds. For example, 12.9996 gives
    // 12 s and 1000 ms, which is carried to 13 s and 0 ms so the text never shows ".1000".
    double unix = date.secondsSinceReference + core::kReferenceDateUnixSeconds;
    auto seconds = std::time_t(std::floor(unix));
    int millis = int(std::lround((unix - std::floor(unix)) * 1000));
    if (millis == 1000) {
        ++seconds;
        millis = 0;
    }
    std::tm parts {};
    // gmtime_r fills the fields in UTC. tm_year counts from 1900 and tm_mon from 0, hence the
    // offsets in the format below.
    gmtime_r(&seconds, &parts);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    return buffer;
}

// Gives a short reason for the failure log line. A status error shows its code, for example
// "status 503".
std::string describe(net::HttpError const& error)
{
    switch (error.kind) {
    case net::HttpError::Kind::InvalidRequest:
        return "invalid request";
    case net::HttpError::Kind::Transport:
        return "transport error";
    case net::HttpError::Kind::TimedOut:
        return "time-out";
    case net::HttpError::Kind::Status:
        return "status " + std::to_string(error.statusCode);
    case net::HttpError::Kind::NotJson:
        return "answer not JSON";
    case net::HttpError::Kind::TooLarge:
        return "answer too large";
    }
    return "error";
}

} // namespace

EventDelivery::EventDelivery(DeliveryOptions options, core::RunLoop& loop)
    : m_options(std::move(options))
    , m_loop(loop)
{
    // With zero, every deliver would request a send, and sendBatch would take no events, sending
    // empty batches over and over. It is raised to 1.
    if (m_options.batchSize == 0)
        m_options.batchSize = 1;
    if (m_options.collector) {
        // A refused address leaves m_client null, so sendsToCollector() is false and every event
        // goes to the log file.
        if (isAllowedServiceAddress(*m_options.collector)) {
            m_client = std::make_unique<net::HttpClient>(*m_options.collector, m_loop);
            m_client->setTimeout(m_options.requestTimeout);
        } else {
            core::Log::system("Services: a collector address that is neither https nor loopback http was refused; events go to "
                + m_options.logFile.string());
        }
    }
}

EventDelivery::~EventDelivery()
{
    m_client.reset(); // cancels a batch on its way; its events are kept below
    // In-flight events are written first, since that batch was taken from the front of the queue.
    // This keeps the log in recording order.
    std::vector<core::Value> unsent(m_inFlight.begin(), m_inFlight.end());
    unsent.insert(unsent.end(), m_queue.begin(), m_queue.end());
    if (!unsent.empty())
        appendToLog(unsent);
}

// Rebuilds arrays and dictionaries member by member, so nested dates, data and reals are converted
// at any depth.
core::Value EventDelivery::jsonSafe(core::Value const& value)
{
    switch (value.type()) {
    case core::Value::Type::Date:
        return core::Value(isoDate(*value.asDate()));
    case core::Value::Type::Data: {
        auto const* bytes = value.data();
        // g_base64_encode returns newly allocated text that is released with g_free, so it is
        // copied into the Value before being freed.
        gchar* encoded = g_base64_encode(bytes->data(), bytes->size());
        core::Value text { std::string(encoded) };
        g_free(encoded);
        return text;
    }
    case core::Value::Type::Real:
        // NaN and the infinities have no JSON form and become null.
        return std::isfinite(*value.asReal()) ? value : core::Value();
    case core::Value::Type::Array: {
        core::Value::Array items;
        for (auto const& item : *value.array())
            items.push_back(jsonSafe(item));
        return core::Value(std::move(items));
    }
    case core::Value::Type::Dictionary: {
        core::Value::Dictionary members;
        for (auto const& [key, member] : *value.dictionary())
            members[key] = jsonSafe(member);
        return core::Value(std::move(members));
    }
    default:
        return value;
    }
}

void EventDelivery::deliver(core::Value::Dictionary event)
{
    // Conversion happens before queuing, so the queue, the batches and the log only ever hold
    // JSON-safe values.
    core::Value safe = jsonSafe(core::Value(std::move(event)));
    // Serializing once here catches text that is not UTF-8 now, rather than later when a whole
    // batch is sent or written.
    if (!core::Json::serialize(safe)) {
        core::Log::system("Services: an event that cannot be written as JSON (text that is not UTF-8) was dropped");
        return;
    }
    if (!m_client) {
        appendToLog({ safe });
        return;
    }
    m_queue.push_back(std::move(safe));
    trimQueue();
    // A full batch is sent at once. Otherwise the first waiting event starts the interval and
    // later ones leave it running. With batchSize 50, the 50th event triggers an immediate send.
    if (m_queue.size() >= m_options.batchSize)
        scheduleFlush(core::Duration::zero());
    else if (!m_flushCall.isScheduled())
        scheduleFlush(m_options.flushInterval);
}

void EventDelivery::flush()
{
    if (m_client)
        sendBatch();
}

void EventDelivery::scheduleFlush(core::Duration delay)
{
    m_flushCall = m_loop.after(delay, [this] { sendBatch(); });
}

void EventDelivery::sendBatch()
{
    // Cancelling first keeps a pending timer from firing again after this send.
    m_flushCall.cancel();
    // Only one batch is on its way at a time. A call during that time does nothing, and
    // batchSucceeded() schedules the next batch.
    if (!m_client || !m_inFlight.empty() || m_queue.empty())
        return;
    // For example, 120 waiting events with batchSize 50 send 50 and leave 70 queued.
    std::size_t count = std::min(m_queue.size(), m_options.batchSize);
    m_inFlight.assign(m_queue.begin(), m_queue.begin() + std::ptrdiff_t(count));
    m_queue.erase(m_queue.begin(), m_queue.begin() + std::ptrdiff_t(count));

    // A batch is the envelope's members plus "events"; an envelope member named "events" is
    // overwritten.
    core::Value::Dictionary batch = m_envelope;
    batch["events"] = core::Value(core::Value::Array(m_inFlight.begin(), m_inFlight.end()));
    net::HttpRequest request { net::HttpMethod::Post, "", core::Value(std::move(batch)), std::nullopt, net::ExpectedBody::Any };
    m_client->send(std::move(request), [this](net::HttpResponse const&) { batchSucceeded(); },
        [this](net::HttpResponse const&, net::HttpError const& error) { batchFailed(describe(error)); });
}

void EventDelivery::batchSucceeded()
{
    m_inFlight.clear();
    // After a success, a queue that already holds a full batch is sent at once, and a smaller
    // remainder waits one interval.
    if (m_queue.size() >= m_options.batchSize)
        scheduleFlush(core::Duration::zero());
    else if (!m_queue.empty())
        scheduleFlush(m_options.flushInterval);
}

void EventDelivery::batchFailed(std::string const& why)
{
    core::Log::system("Services: a batch of " + std::to_string(m_inFlight.size()) + " events was not accepted (" + why
        + "); it is kept and tried again");
    // The failed batch goes back to the front, ahead of newer events, so order is kept. The trim
    // that follows may then drop the oldest of these events.
    m_queue.insert(m_queue.begin(), m_inFlight.begin(), m_inFlight.end());
    m_inFlight.clear();
    trimQueue();
    // The retry waits one full interval, whatever the error was.
    scheduleFlush(m_options.flushInterval);
}

void EventDelivery::trimQueue()
{
    // Only the queue is bounded; events in flight do not count toward maxQueued.
    if (m_queue.size() <= m_options.maxQueued)
        return;
    auto excess = m_queue.size() - m_options.maxQueued;
    // The oldest events are at the front, so they go first. For example, 1003 queued events with
    // maxQueued 1000 drop 3.
    m_queue.erase(m_queue.begin(), m_queue.begin() + std::ptrdiff_t(excess));
    core::Log::system("Services: the event queue is full; the " + std::to_string(excess) + " oldest events were dropped");
}

void EventDelivery::rotateLogIfFull()
{
    std::error_code error;
    // A missing file yields an error and skips rotation; the append below then creates the file.
    auto size = std::filesystem::file_size(m_options.logFile, error);
    if (error || size < m_options.maximumLogSize)
        return;
    auto old = m_options.logFile;
    old += ".1";
    // rename replaces an existing "<log file>.1". If it fails, appending continues into the full
    // file.
    std::filesystem::rename(m_options.logFile, old, error);
    if (error)
        core::Log::system("Services: cannot start a new event log after " + m_options.logFile.string() + " (" + error.message() + ")");
}

void EventDelivery::appendToLog(std::vector<core::Value> const& events)
{
    std::error_code error;
    // Errors making the folder are ignored here; a failed open shows up in the stream check below.
    std::filesystem::create_directories(m_options.logFile.parent_path(), error);
    rotateLogIfFull();
    std::ofstream out(m_options.logFile, std::ios::binary | std::ios::app);
    for (auto const& event : events) {
        // Events reaching here are already JSON-safe, and one that still fails to serialize is
        // skipped without a line.
        if (auto line = core::Json::serialize(event))
            out << *line << '\n';
    }
    out.flush();
    // Checking after the flush catches both a failed open and a failed write.
    if (!out)
        core::Log::system("Services: cannot append events to " + m_options.logFile.string());
}

} // namespace services
