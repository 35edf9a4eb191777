#pragma once
// services::EventDelivery: where one analytics client's events go.
//
// With a collector address (https, or http on loopback; see ServiceAddress.h), events are kept in
// memory and sent as one JSON object per batch - the envelope's members plus "events", an array of
// the events in recording order - by POST with net::HttpClient. A batch goes when `batchSize` events
// wait, `flushInterval` after the first waiting event, or on flush(); one batch at a time. A batch that
// fails goes back to the front of the queue and is tried again one interval later; the queue holds at
// most `maxQueued` events (the oldest go first, with a log line saying how many). When the delivery is
// destroyed, events not yet accepted are appended to the log file, so none is lost.
//
// Without a collector (or with one that is refused), every event is appended at once as one JSON line
// to the log file (folders made as needed). A log file that has reached `maximumLogSize` becomes
// "<log file>.1" (replacing an older one) and a new log file is begun, so at most one old file is kept.
//
// Events are JSON-safe: dates become ISO 8601 texts (UTC), data become base64 texts, non-finite reals
// null; an event that still cannot be written (a text that is not UTF-8) is dropped with a log line.
// The collector address and the envelope (which may hold tokens) are never logged. Main thread only.

#include "core/RunLoop.h"
#include "core/ScheduledCall.h"
#include "core/Value.h"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {
class HttpClient;
}

namespace services {

struct DeliveryOptions {
    std::optional<std::string> collector;
    std::filesystem::path logFile;
    core::Duration flushInterval = core::seconds(10);
    std::size_t batchSize = 50;
    std::size_t maxQueued = 1000;
    core::Duration requestTimeout = core::seconds(30);
    std::uintmax_t maximumLogSize = 4 * 1024 * 1024; // bytes
};

class EventDelivery {
public:
    explicit EventDelivery(DeliveryOptions options, core::RunLoop& loop = core::RunLoop::main());
    ~EventDelivery();
    EventDelivery(EventDelivery const&) = delete;
    EventDelivery& operator=(EventDelivery const&) = delete;

    bool sendsToCollector() const { return m_client != nullptr; }
    std::filesystem::path const& logFile() const { return m_options.logFile; }
    // Events waiting or in a batch on its way.
    std::size_t pending() const { return m_queue.size() + m_inFlight.size(); }

    // Members sent with every batch (the client's token, its environment).
    void setEnvelope(core::Value::Dictionary envelope) { m_envelope = std::move(envelope); }
    void deliver(core::Value::Dictionary event);
    // Sends the waiting events now (when no batch is on its way).
    void flush();

    // The value with dates, data and non-finite reals made writable as JSON.
    static core::Value jsonSafe(core::Value const& value);

private:
    void scheduleFlush(core::Duration delay);
    void sendBatch();
    void batchSucceeded();
    void batchFailed(std::string const& why);
    void appendToLog(std::vector<core::Value> const& events);
    void rotateLogIfFull();
    void trimQueue();

    DeliveryOptions m_options;
    core::RunLoop& m_loop;
    core::Value::Dictionary m_envelope;
    std::deque<core::Value> m_queue;
    std::vector<core::Value> m_inFlight;
    core::ScheduledCall m_flushCall;
    // Last, so it goes first: its callbacks never run into a delivery being destroyed.
    std::unique_ptr<net::HttpClient> m_client;
};

} // namespace services
