#pragma once
// The small value types of web views: a navigation a page or the user starts, its kind, the answer to
// whether it may go ahead, and a load or script error.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace web {

// How a navigation came about. LinkActivated: the user (or a click on a link) followed a link; Other:
// everything else, page script setting the address included.
enum class NavigationType { LinkActivated, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct NavigationAction {
    std::string url;
    NavigationType type = NavigationType::Other;
    // A request to open a new window (a link with a target); it never opens one, only this view's
    // delegate hears of it.
    bool opensNewWindow = false;
};

enum class NavigationPolicy { Cancel, Allow };

// Extra HTTP header fields of a request, name and value, in order.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// Called once with the answer; a handler that is dropped unanswered cancels the navigation.
using DecisionHandler = std::function<void(NavigationPolicy)>;

struct WebError {
    // A cancelled load (stopped, replaced by another load, or refused by a policy answer).
    static constexpr int kCancelled = -999;
    // A load of an address whose scheme is not http or https, refused before it started.
    static constexpr int kUnsupportedAddress = -1002;
    // A load the engine has nothing to show with: an address of a scheme that no page is made of
    // (a custom or mail address a page moved to). The page stays where it was.
    static constexpr int kCannotShowAddress = 101;

    std::string domain;
    int code = 0;
    std::string description;

    bool isCancellation() const { return code == kCancelled; }
};

} // namespace web
