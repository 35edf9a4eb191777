#pragma once
// The small value types of the HTTP client: what a request asks for, what its answer carried, why it
// failed, and the record that request observers (the headless host's trace) see.

#include "core/Clock.h"
#include "core/Value.h"

#include <optional>
#include <string>

namespace net {

enum class HttpMethod { Get, Post };

// "GET" or "POST".
char const* methodName(HttpMethod method);

// What the caller accepts as an answer body.
enum class ExpectedBody {
    Json, // the body must be JSON text (within the depth limit, valid UTF-8), else the request fails
    Any,  // any body; `json` of the response is filled only when the body happens to be JSON
};

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    // Resolved against the client's base address ("applist" under "https://host/api/").
    std::string path;
    // Sent as JSON text; nothing sends no body.
    std::optional<core::Value> body;
    // The whole request, connection to last byte; nothing uses the client's time-out.
    std::optional<core::Duration> timeout;
    ExpectedBody expected = ExpectedBody::Json;
};

struct HttpResponse {
    // 0 when no answer arrived (transport error, time-out, invalid request).
    int statusCode = 0;
    // The answer's raw body text, as received ("" when there was none).
    std::string text;
    // The body parsed as JSON; null when it is not JSON (or on failure).
    core::Value json;
};

struct HttpError {
    enum class Kind {
        InvalidRequest, // the address or the body cannot be sent (nothing went over the wire)
        Transport,      // no answer: refused, unreachable, TLS failure, broken connection
        TimedOut,       // no complete answer within the request's time-out
        Status,         // an answer whose status is not 2xx
        NotJson,        // a 2xx answer whose body is not acceptable JSON where JSON was expected
        TooLarge,       // an answer whose body is larger than the client accepts (not read further)
    };
    Kind kind = Kind::Transport;
    int statusCode = 0; // the status for Kind::Status, else 0
    std::string text;   // a readable description
};

// What an observer sees of each request, when it is issued.
struct HttpRequestRecord {
    HttpMethod method = HttpMethod::Get;
    std::string address; // the resolved address, or the path as given when it cannot be resolved
    std::string body;    // the JSON body text, "" without a body
};

} // namespace net
