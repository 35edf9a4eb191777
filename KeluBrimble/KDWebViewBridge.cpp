/*
 * Builds the native side of the page bridge. initWithWebView makes the platform PageBridge, limits
 * it to the maker hosts from the settings and registers the named handlers; each handler logs,
 * answers and then acts through the delegate (the screen) or the application. "handleAction"
 * dispatches on the dictionary's "action" text to the per-action methods, and each of these runs
 * eventAction first, so every valid action gets tracking and preference saving. Preferences live
 * in the standard user defaults as Base64 of JSON: mergedPreferences builds the new value and
 * enforces the size limit, and storedPreferences decodes the old one.
 */
#include "KeluBrimble/KDWebViewBridge.h"

#include "KeluBrimble/KDAnalytics.h"
#include "KeluBrimble/KDDebug.h"
#include "KeluBrimble/KDUtils.h"

#include "web/PageBridge.h"
#include "web/WebView.h"

#include "services/Settings.h"

#include "ui/Application.h"

#include "core/Log.h"
#include "core/Text.h"
#include "core/UserDefaults.h"


namespace {

using Answer = web::PageBridge::Answer;

// "%@" of the page's data, as the debug lines show it.
std::string describe(std::optional<core::Value> const& data)
{
    // Absent data shows as "(null)"; text shows without quotes; anything else shows as the value's
    // own description.
    if (!data)
        return "(null)";
    if (data->isText())
        return *data->text();
    return data->description();
}

std::string kindOf(core::Value const& value)
{
    // Names the JSON kind of a value for the analytics debug line; integer and real both read as
    // "number".
    switch (value.type()) {
    case core::Value::Type::Null: return "null";
    case core::Value::Type::Bool: return "boolean";
    case core::Value::Type::Integer:
    case core::Value::Type::Real: return "number";
    case core::Value::Type::Text: return "string";
    case core::Value::Type::Array: return "array";
    case core::Value::Type::Dictionary: return "dictionary";
    default: return "other";
    }
}

// A page address that may be acted on: a text that parses as an absolute address.
std::optional<std::string> addressIn(core::Value const* value)
{
    // Empty text is rejected before the absolute-address check, so "" never reaches the web view
    // or the application.
    if (!value || !value->isText() || value->text()->empty())
        return std::nullopt;
    if (!core::text::isAbsoluteAddress(*value->text()))
        return std::nullopt;
    return *value->text();
}

// Strict standard Base64 (RFC 4648, padded); nothing for anything else.
std::optional<std::string> decodeBase64(std::string const& text)
{
    // The decoded bytes must also be valid UTF-8, because the result is then read as JSON text.
    auto decoded = core::text::base64Decode(text);
    if (!decoded || !core::text::isValidUtf8(*decoded))
        return std::nullopt;
    return decoded;
}

} // namespace

std::shared_ptr<KDWebViewBridge> KDWebViewBridge::initWithWebView(std::shared_ptr<web::WebView> const& webView, std::weak_ptr<KDWebViewBridgeDelegate> delegate)
{
    // Made through make_shared first because the handlers registered below capture a weak pointer
    // to the bridge, which needs an owning shared pointer to exist.
    auto bridge = std::make_shared<KDWebViewBridge>();
    bridge->m_delegate = std::move(delegate);
    bridge->m_bridge = web::PageBridge::make(webView);
    // Navigation events reach the delegate only if it also implements web::NavigationDelegate;
    // otherwise the cast gives null.
    bridge->m_bridge->setNavigationDelegate(std::dynamic_pointer_cast<web::NavigationDelegate>(bridge->delegate()));
    // Set before any handler is registered, so pages from other origins get no answer from any
    // handler.
    bridge->m_bridge->setAllowedHosts(makerHosts());
    bridge->registerHandlersWithWebView(webView);
    if (KDDebug::isEnabled())
        web::PageBridge::setLoggingEnabled(true);
    return bridge;
}

std::vector<core::HostAndPort> KDWebViewBridge::makerHosts()
{
    auto settings = services::Settings::shared();
    std::vector<core::HostAndPort> hosts;
    // Both settings feed one list. An entry that is not text, or does not parse as a host with an
    // optional port, is skipped with a log line instead of failing the whole list.
    auto add = [&](core::Value const& entry, char const* setting) {
        auto host = entry.isText() ? core::HostAndPort::parse(*entry.text()) : std::nullopt;
        if (host)
            hosts.push_back(std::move(*host));
        else
            core::Log::system(std::string("An entry of the setting ") + setting + " is not a host name (with an optional port); its pages get no answers");
    };
    // A MakerPageHosts value that is not an array is ignored with no log line; ParentsPageHost is
    // read as a single entry.
    if (core::Value const* list = settings.value("MakerPageHosts"); list && list->isArray()) {
        for (auto const& entry : *list->array())
            add(entry, "MakerPageHosts");
    }
    if (core::Value const* parents = settings.value("ParentsPageHost"))
        add(*parents, "ParentsPageHost");
    return hosts;
}

void KDWebViewBridge::registerHandlersWithWebView(std::shared_ptr<web::WebView> const& webView)
{
    // Handlers hold the bridge weakly so the PageBridge that owns them does not keep the bridge
    // alive; each one checks that the bridge still exists before acting.
    std::weak_ptr<KDWebViewBridge> weak = weakAs<KDWebViewBridge>();
    auto& bridge = *m_bridge;

    // loadUrl holds the web view strongly and answers before loading, so the page gets its reply
    // even when the load replaces it.
    bridge.registerHandler("loadUrl", [webView](std::optional<core::Value> const& data, Answer const& answer) {
        KDDebug::log("loadUrl was called: " + describe(data));
        answer(core::Value("Response from loadUrl"));
        if (auto address = addressIn(data ? &*data : nullptr))
            webView->loadRequest(*address);
    });
    bridge.registerHandler("loadUrlExternal", [weak](std::optional<core::Value> const& data, Answer const& answer) {
        KDDebug::log("loadUrlExternal was called: " + describe(data));
        answer(core::Value("Response from loadUrlExternal"));
        auto self = weak.lock();
        // Nothing opens when the address is not absolute or the bridge has already gone.
        if (auto address = addressIn(data ? &*data : nullptr); self && address)
            self->openExternalUrl(*address);
    });
    bridge.registerHandler("isNativeAvailable", [](std::optional<core::Value> const& data, Answer const& answer) {
        KDDebug::log("isNativeAvailable native was called: " + describe(data));
        answer(core::Value("true"));
    });
    // Tells the screen not to close when the app resigns active; the screen sets this back to true
    // on each appearance.
    bridge.registerHandler("homeButtonIsAvailable", [weak](std::optional<core::Value> const& data, Answer const& answer) {
        KDDebug::log("homeButtonIsAvailable native was called: " + describe(data));
        answer(core::Value("true"));
        if (auto self = weak.lock()) {
            if (auto delegate = self->delegate())
                delegate->setShouldDismissWebViewWhenPaused(false);
        }
    });
    // One loop registers both overlay handlers: scrolling is turned off while an overlay shows and
    // back on when it goes.
    for (bool appears : { true, false }) {
        // The names are string literals, so the captured pointer stays valid for as long as the
        // handler lives.
        char const* name = appears ? "overlayDidAppear" : "overlayDidDisappear";
        bridge.registerHandler(name, [weak, name, appears](std::optional<core::Value> const&, Answer const& answer) {
            answer(core::Value("true"));
            KDDebug::log(name);
            if (auto self = weak.lock()) {
                if (auto delegate = self->delegate())
                    delegate->enableScroll(!appears);
            }
        });
    }
    bridge.registerHandler("getPreferences", [weak](std::optional<core::Value> const& data, Answer const& answer) {
        KDDebug::log("getPreferences was called: " + describe(data));
        auto self = weak.lock();
        // With no bridge the page gets a default-constructed value; it gets the same when the
        // stored preferences cannot be decoded.
        if (!self)
            return answer({});
        auto preferences = self->getPreferences(data);
        answer(preferences ? core::Value(*preferences) : core::Value());
    });
    bridge.registerHandler("handleAction", [weak](std::optional<core::Value> const& data, Answer const& answer) {
        KDDebug::log("handleAction  was called: " + describe(data));
        if (auto self = weak.lock())
            self->handleAction(data, answer);
    });
}

void KDWebViewBridge::handleAction(std::optional<core::Value> const& data, std::function<void(core::Value const&)> const& answer)
{
    // Anything but a dictionary still gets a reply, so the page's callback always fires; the log
    // only tells arrays apart from everything else.
    if (!data || !data->isDictionary()) {
        KDDebug::log(data && data->isArray() ? "Received an array" : "Received string or invalid data");
        answer(core::Value("Callback from handleAction native!"));
        return;
    }
    KDDebug::log("Received a dictionary");
    // Keeps the bridge alive for the whole action, since delegate calls such as closeWebView can
    // release the screen that owns it.
    auto protector = shared_from_this();
    // Preferences that would pass their limit are refused (by the preferences step) and the page
    // hears of it in place of the action's answer; the rest of the action goes on.
    auto reply = [&](char const* response) {
        // This quiet merge runs before the action saves. For example, a merged JSON text of 200000
        // bytes needs (200000+2)/3*4 = 266668 Base64 bytes, over the 262144 limit, so the page
        // gets kPreferencesTooLargeAnswer and the later save is refused as well.
        bool const refused = JSONObject(*data, "save_to_preferences") && data->find("save_to_preferences")->isDictionary()
            && !mergedPreferences(*data->find("save_to_preferences"), Trace::Quiet);
        answer(core::Value(refused ? kPreferencesTooLargeAnswer : response));
    };
    // Each valid action replies before acting; an invalid or missing action replies "Invalid
    // action" and does nothing more.
    switch (getActionType(*data)) {
    case KDWebActionTypeClose:
        reply("Response from closeAction");
        return closeAction(*data);
    case KDWebActionTypeEvent:
        reply("Response from eventAction");
        return eventAction(*data);
    case KDWebActionTypeLink:
        reply("Response from linkAction");
        return urlExternalAction(*data);
    case KDWebActionTypeStore:
        reply("Response from storeAction");
        return openStoreAction(*data);
    case KDWebActionTypeVideo:
        reply("Response from videoAction");
        return videoAction(*data);
    case KDWebActionTypeInvalid:
    case KDWebActionTypeMissing:
        answer(core::Value("Invalid action"));
        KDDebug::log("Invalid action");
        return;
    }
}

KDWebActionType KDWebViewBridge::getActionType(core::Value const& data)
{
    // Missing means there is no "action" key; a non-text value or an unknown name is Invalid, and
    // both cases get the same reply.
    if (!JSONObject(data, "action"))
        return KDWebActionTypeMissing;
    core::Value const* action = data.find("action");
    if (!action->isText())
        return KDWebActionTypeInvalid;
    std::string const& text = *action->text();
    if (text == "closeAction")
        return KDWebActionTypeClose;
    if (text == "linkAction")
        return KDWebActionTypeLink;
    if (text == "eventAction")
        return KDWebActionTypeEvent;
    if (text == "storeAction")
        return KDWebActionTypeStore;
    if (text == "videoAction")
        return KDWebActionTypeVideo;
    return KDWebActionTypeInvalid;
}

bool KDWebViewBridge::JSONObject(core::Value const& object, std::string_view hasKey)
{
    return object.find(hasKey) != nullptr;
}

void KDWebViewBridge::closeAction(core::Value const& data)
{
    // Tracking and preferences are handled before the screen closes, because closing can release
    // the bridge's screen.
    eventAction(data);
    if (auto delegate = this->delegate())
        delegate->closeWebView();
}

void KDWebViewBridge::eventAction(core::Value const& data)
{
    // Analytics are optional. A value that is not a dictionary, or one without "event_name", is
    // only logged. A non-text name is not tracked, and properties that are not a dictionary stop
    // the event from being tracked at all.
    if (JSONObject(data, "analytics")) {
        core::Value const& analytics = *data.find("analytics");
        if (!analytics.isDictionary()) {
            KDDebug::log("The analytics data were received in form of " + kindOf(analytics));
        } else if (JSONObject(analytics, "event_name")) {
            core::Value const& name = *analytics.find("event_name");
            KDDebug::log("Tracking " + describe(name) + "...");
            if (JSONObject(analytics, "event_properties")) {
                core::Value const& properties = *analytics.find("event_properties");
                if (!properties.isDictionary())
                    KDDebug::log("Invalid JSON format for event properties.");
                else if (name.isText())
                    KDAnalytics::sharedInstance()->trackEvent(*name.text(), *properties.dictionary());
            } else if (name.isText()) {
                KDAnalytics::sharedInstance()->trackEvent(*name.text());
            }
        }
    }
    // Preferences are saved whether or not analytics were present or valid.
    saveWebClientPreferences(data);
}

void KDWebViewBridge::urlExternalAction(core::Value const& data)
{
    eventAction(data);
    // web_url must be an absolute address, or nothing opens.
    if (auto address = addressIn(data.find("web_url")))
        openExternalUrl(*address);
}

void KDWebViewBridge::openStoreAction(core::Value const& data)
{
    eventAction(data);
    // store_url wins whenever the key exists, even if its value cannot be used; web_url is used
    // only when store_url is absent.
    if (JSONObject(data, "store_url")) {
        if (auto address = addressIn(data.find("store_url")))
            openExternalUrl(*address);
    } else if (auto address = addressIn(data.find("web_url"))) {
        openExternalUrl(*address);
    }
}

void KDWebViewBridge::videoAction(core::Value const& data)
{
    // Video actions have no native effect beyond tracking and preferences.
    eventAction(data);
}

void KDWebViewBridge::openExternalUrl(std::string const& address)
{
    // Only web addresses leave the app (the application refuses the rest with a log line).
    ui::Application::shared().openURL(address);
}

void KDWebViewBridge::saveWebClientPreferences(core::Value const& data)
{
    KDDebug::log("Checking for web client preferences...");
    // No key means nothing to save; a value that is not a dictionary is logged and dropped.
    if (!JSONObject(data, "save_to_preferences"))
        return;
    core::Value const& received = *data.find("save_to_preferences");
    if (!received.isDictionary()) {
        KDDebug::log("Invalid JSON format for server preferences. Expected type: json dictionary");
        return;
    }
    KDDebug::log("The server preferences were received properly.");
    // A refused or unwritable merge leaves the stored value untouched.
    auto merged = mergedPreferences(received, Trace::Logged);
    if (!merged)
        return;
    KDDebug::log(std::string("Saving the merged dictionary result to NSUserDefault with the key: ") + kPreferencesKey);
    // Replaces the whole stored value with the merged Base64 text.
    core::UserDefaults::standard().setString(kPreferencesKey, *merged);
    KDDebug::log("Server preferences were successfully stored");
}

std::optional<std::string> KDWebViewBridge::mergedPreferences(core::Value const& received, Trace trace)
{
    // Quiet mode, used by handleAction's pre-check, silences both debug and system lines, so a
    // refusal is logged once, by the Logged save.
    auto debug = [trace](std::string const& line) {
        if (trace == Trace::Logged)
            KDDebug::log(line);
    };
    auto system = [trace](std::string const& line) {
        if (trace == Trace::Logged)
            core::Log::system(line);
    };
    debug("deserializing the nsuserdefault for web client preferences.");
    auto storedText = storedPreferences(trace);
    // An empty, missing or undecodable stored value gives no value, so merging starts from an
    // empty dictionary; stored JSON that is not a dictionary is dropped the same way.
    auto stored = KDUtils::kd_deserializeMessageJSON(storedText && !storedText->empty() ? std::optional<std::string_view>(*storedText) : std::nullopt);
    debug("deserializing the newly recieved web client preferences.");

    core::Value::Dictionary merged;
    debug("Adding the current preferences to the merging dictionary");
    if (stored && stored->isDictionary())
        merged = *stored->dictionary();
    debug("Adding the newly recieved preferences to the merging dictionary");
    // Received keys overwrite stored ones at the top level only, so nested dictionaries are
    // replaced, not merged: stored {a:1,b:{x:1}} plus received {b:{y:2}} gives {a:1,b:{y:2}}.
    if (auto const* dictionary = received.dictionary()) {
        for (auto const& [key, value] : *dictionary)
            merged[key] = value;
    }

    debug("Serializing the merged dictionary");
    auto text = KDUtils::kd_serializeMessageJSON(core::Value(merged));
    if (!text) {
        system("page preferences could not be written as JSON; nothing stored");
        return std::nullopt;
    }
    debug("The merged dictionary in json:\n" + *text);
    // Predicts the padded Base64 length without encoding: each 3 bytes, rounded up, become 4, so
    // 10 bytes give (10+2)/3*4 = 16.
    if (std::size_t const stored = (text->size() + 2) / 3 * 4; stored > kMaxStoredPreferences) {
        system("Page preferences not stored: with this save they would take " + std::to_string(stored) + " bytes, more than the limit of "
            + std::to_string(kMaxStoredPreferences) + "; the stored preferences are kept");
        return std::nullopt;
    }
    std::string base64 = core::text::base64Encode(*text);
    debug("The merged dictionary encoded to base64:\n" + base64);
    return base64;
}

std::optional<std::string> KDWebViewBridge::getPreferences(std::optional<core::Value> const&)
{
    return storedPreferences(Trace::Logged);
}

std::optional<std::string> KDWebViewBridge::storedPreferences(Trace trace)
{
    auto stored = core::UserDefaults::standard().objectForKey(kPreferencesKey);
    // Nothing stored, or an empty text, reads as "" (no preferences), while a stored value that is
    // not text reads as undecodable.
    if (!stored || (stored->isText() && stored->text()->empty()))
        return std::string();
    if (!stored->isText())
        return std::nullopt;
    if (trace == Trace::Logged)
        KDDebug::log("Base64: " + *stored->text());
    // Base64 that does not decode, or content that is not UTF-8, gives nothing.
    auto decoded = decodeBase64(*stored->text());
    if (trace == Trace::Logged)
        KDDebug::log("Decoded:\n" + decoded.value_or("(null)"));
    return decoded;
}
