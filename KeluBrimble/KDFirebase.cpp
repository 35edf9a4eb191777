/*
 * Keeps one shared cloud-platform wrapper per core::Context, in a mutex-guarded holder, and sets
 * it up in create(). setUp() reads the options list, configures the platform, keeps its remote
 * configuration, gives it an interval and the defaults, then starts the fetch and the two
 * identifier requests. Identifier answers are posted to the run loop before they touch the fields.
 * Remote values are typed on every read by the defaults of the "remoteConfig" list, which is read
 * from the bundle again on each call. Event names and parameter keys are sanitised, and parameter
 * texts are cut to UTF-16 units.
 */
#include "KeluBrimble/KDFirebase.h"

#include "KeluBrimble/KDDebug.h"

#include "core/Bundle.h"
#include "core/Context.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "core/RunLoop.h"
#include "services/Cloud.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>
#include <mutex>

namespace {

// The shared instance of the current context.
struct SharedFirebase {
    // Guards `instance` between sharedInstance() and setSharedInstance(), so a lazy creation and a
    // replacement cannot interleave.
    std::mutex lock;
    std::shared_ptr<KDFirebase> instance;
};

SharedFirebase& sharedFirebase()
{
    // The factory runs only when the context has no SharedFirebase yet, so the cloud and the main
    // loop it touches exist before any instance is made.
    return core::Context::current().service<SharedFirebase>([] {
        services::Cloud::shared(); // made first: the instance reports to it until it goes
        core::RunLoop::main();
        return std::make_shared<SharedFirebase>();
    });
}

// The cast to unsigned char keeps bytes above 0x7F from reaching std::tolower as negative values.
std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Length of the UTF-8 sequence that starts at `at`, or 0 when the bytes there are not one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    // Worked leads: 0x41 gives 1; 0xC3 >> 5 is 0x6, giving 2; 0xE2 >> 4 is 0xE, giving 3; 0xF0 >>
    // 3 is 0x1E, giving 4; a continuation byte such as 0x80 matches none and gives 0.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text counts as no sequence.
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        // Every byte after the lead must have the form 10xxxxxx.
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// The longest start of `text` that is at most `limit` UTF-16 units long. A character outside the
// basic plane takes two units (a surrogate pair); one that would only half fit is left out whole.
// A byte that is not UTF-8 counts as one unit and is kept as it is.
std::string cutToUtf16Units(std::string_view text, std::size_t limit)
{
    std::size_t units = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = utf8SequenceLength(text, at);
        // Only a 4-byte sequence needs a surrogate pair. Example: "aé😀" with limit 3 counts a as 1
        // and é as 2, then 😀 would reach 4, so the result is "aé".
        std::size_t width = length == 4 ? 2 : 1;
        if (units + width > limit)
            break;
        units += width;
        // A byte that starts no valid sequence is stepped over alone, as one unit.
        at += length == 0 ? 1 : length;
    }
    return std::string(text.substr(0, at));
}

// A typed value as a log line shows it: texts without quotes.
std::string plainDescription(core::Value const& value)
{
    // description() would put quotes around a text.
    return value.isText() ? *value.text() : value.description();
}

} // namespace

std::shared_ptr<KDFirebase> KDFirebase::sharedInstance()
{
    auto& shared = sharedFirebase();
    std::lock_guard lock(shared.lock);
    // Made lazily under the lock; the null bundle makes the constructor fall back to the main
    // bundle.
    if (!shared.instance)
        shared.instance = create(services::Cloud::shared(), nullptr, core::RunLoop::main());
    return shared.instance;
}

void KDFirebase::setSharedInstance(std::shared_ptr<KDFirebase> instance)
{
    auto& shared = sharedFirebase();
    std::lock_guard lock(shared.lock);
    shared.instance = std::move(instance);
}

std::shared_ptr<KDFirebase> KDFirebase::create(services::Cloud& cloud, std::shared_ptr<core::Bundle> bundle, core::RunLoop& loop)
{
    // Only create() can name Private. setUp() runs after make_shared because its callbacks capture
    // weakAs/sharedAs of this object.
    auto firebase = std::make_shared<KDFirebase>(Private {}, cloud, std::move(bundle), loop);
    firebase->setUp();
    return firebase;
}

KDFirebase::KDFirebase(Private, services::Cloud& cloud, std::shared_ptr<core::Bundle> bundle, core::RunLoop& loop)
    : m_cloud(cloud)
    , m_bundle(bundle ? std::move(bundle) : core::Bundle::main())
    , m_loop(loop)
{
}

void KDFirebase::setUp()
{
    auto file = m_bundle ? m_bundle->pathForResource(kOptionsResourceName, "plist") : std::nullopt;
    if (!file) {
        KDDebug::log("RemoteConfig: GoogleService-Info.plist is missing from root folder");
        return;
    }
    // A file that cannot be read as options is reported in the system log, not the debug log.
    // m_remoteConfig stays null, so later remote-config calls do nothing.
    auto options = services::CloudOptions::fromFile(*file);
    if (!options) {
        core::Log::system("RemoteConfig: GoogleService-Info.plist is not a property-list dictionary; the cloud platform stays unconfigured");
        return;
    }
    m_cloud.configure(std::move(*options));
    m_remoteConfig = &m_cloud.remoteConfig();
    // With the debug switch on, the interval is 0, so no fetch is held back by an earlier one.
    m_remoteConfig->setMinimumFetchInterval(core::seconds(KDDebug::isEnabled() ? 0 : 3600));
    m_remoteConfig->setDefaults(remoteConfigDefaults());
    // Defaults are set before the fetch, so values read before activation answer the defaults.
    syncRemoteConfig();
    initializeInstanceIdToken();
}

void KDFirebase::log(std::string_view text)
{
    m_cloud.crashLog().log(text);
}

void KDFirebase::syncRemoteConfig()
{
    if (!m_remoteConfig)
        return;
    // The weak capture leaves the instance free to go before the answer; then the answer is
    // dropped unlogged.
    m_remoteConfig->fetchAndActivate([weakSelf = weakAs<KDFirebase>()](services::FetchAndActivateStatus status, std::optional<std::string> const&) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        KDDebug::log(std::string("RemoteConfig: ")
            + (status == services::FetchAndActivateStatus::Error ? "Failed to fetch and activate" : "Did fetch and activate"));
        auto values = self->getValuesAndKeys();
        if (KDDebug::isEnabled()) {
            for (auto const& [key, value] : values)
                KDDebug::log("Activated Key: " + key + " Value: " + plainDescription(value));
        }
    });
}

void KDFirebase::initializeInstanceIdToken()
{
    // Both answers are written on the main queue, whatever thread the platform answers on.
    m_cloud.identity().instanceToken([self = sharedAs<KDFirebase>()](std::optional<std::string> const& token, std::optional<std::string> const& error) {
        // The posted task holds its own copy of `self`, so the instance outlives the answer until
        // the field is written on the main loop.
        self->m_loop.post([self, token, error] {
            if (error || !token) {
                KDDebug::log("Firebase - Error fetching instance ID: '" + error.value_or("") + "'");
                self->m_instanceIdToken.reset();
                return;
            }
            // The token addresses this install from outside: never write it whole, even to the debug log.
            std::string shown = token->size() > 4 ? "..." + token->substr(token->size() - 4) : "...";
            KDDebug::log("Firebase instance ID token: '" + shown + "'");
            self->m_instanceIdToken = *token;
        });
    });
    // The same pattern as the token, except that the installation id is logged whole.
    m_cloud.identity().installationId([self = sharedAs<KDFirebase>()](std::optional<std::string> const& id, std::optional<std::string> const& error) {
        self->m_loop.post([self, id, error] {
            if (error || !id) {
                KDDebug::log("Firebase - Error fetching installation ID: '" + error.value_or("") + "'");
                self->m_installationId.reset();
                return;
            }
            KDDebug::log("Firebase installation ID: '" + *id + "'");
            self->m_installationId = *id;
        });
    });
}

std::string KDFirebase::getRemoteConfigJSON() const
{
    // Serialising fails for a text that is not valid UTF-8 or a number that is not finite.
    auto compact = core::Json::serialize(core::Value(getValuesAndKeys()));
    if (!compact) {
        KDDebug::log("RemoteConfig:: error generatng JSON object for typed remote config a value is not valid UTF-8 or not finite");
        return {};
    }
    // The compact text is parsed again only to print it with an indent of 2.
    return nlohmann::json::parse(*compact).dump(2);
}

core::Value::Dictionary KDFirebase::getValuesAndKeys() const
{
    core::Value::Dictionary typed;
    // No bundle or no "remoteConfig" list gives no defaults and so an empty result.
    for (auto const& [key, defaultValue] : remoteConfigDefaults()) {
        KDRemoteConfigValueType type = typeForObject(defaultValue);
        if (type == KDRemoteConfigValueTypeUnknown) {
            KDDebug::log("RemoteConfig:: unknown type for " + key);
            continue;
        }
        if (type == KDRemoteConfigValueTypeBool) {
            // Without remote configuration there is no value: it reads as false.
            typed[key] = m_remoteConfig && m_remoteConfig->value(key).boolValue();
            continue;
        }
        if (!m_remoteConfig)
            continue;
        auto value = m_remoteConfig->value(key);
        if (type == KDRemoteConfigValueTypeString)
            typed[key] = value.stringValue();
        else if (auto number = value.number())
            typed[key] = core::Value::makeNumber(*number); // a text without a number ("abc") gives the key no value
    }
    return typed;
}

KDRemoteConfigValueType KDFirebase::typeForObject(core::Value const& object)
{
    if (object.isText()) {
        // The check ignores case, so "TRUE" or "False" types its key as a boolean.
        std::string lower = lowerAscii(*object.text());
        return lower == "true" || lower == "false" ? KDRemoteConfigValueTypeBool : KDRemoteConfigValueTypeString;
    }
    // A property-list boolean default types its key as a number; only the texts "true" and "false"
    // give a boolean key.
    if (object.isNumber() || object.isBool())
        return KDRemoteConfigValueTypeNumber;
    return KDRemoteConfigValueTypeUnknown;
}

void KDFirebase::trackEvent(std::string_view event, core::Value::Dictionary const& properties)
{
    std::string name = formatStringForFirebaseAnalytics(event);
    core::Value::Dictionary parameters = formatDictionaryForFirebaseAnalytics(properties);
    // The debug line shows the parameters after sanitising and cutting, as they are sent.
    KDDebug::log("Firebase - Track Event - Event='" + name + "' Properties='" + core::Value(parameters).description() + "'");
    m_cloud.analytics().logEvent(name, parameters);
}

void KDFirebase::trackEvent(std::string_view event)
{
    std::string name = formatStringForFirebaseAnalytics(event);
    KDDebug::log("Firebase - Track Event - Event='" + name + "'");
    m_cloud.analytics().logEvent(name);
}

core::Value::Dictionary KDFirebase::formatDictionaryForFirebaseAnalytics(core::Value::Dictionary const& properties)
{
    core::Value::Dictionary formatted;
    for (auto const& [key, value] : properties) {
        // Keys that sanitise alike: the later one in the dictionary's order wins.
        std::string name = formatStringForFirebaseAnalytics(key);
        // Only text values are cut; numbers, booleans and nested values pass unchanged.
        formatted.insert_or_assign(std::move(name), value.isText() ? core::Value(cutToUtf16Units(*value.text(), kMaximumTextLength)) : value);
    }
    return formatted;
}

std::string KDFirebase::formatStringForFirebaseAnalytics(std::string_view text)
{
    // Every character outside A-Z, a-z and 0-9 separates pieces (the underscore too); the non-empty
    // pieces are joined with "_".
    std::string name;
    // The "_" waits for the next letter or digit, so leading and trailing separators vanish and a
    // run becomes one. Example: "[In App] - Theme Selected" gives in_app_theme_selected. UTF-8
    // bytes of other letters are separators too: "café" gives "caf". A text without any letter or
    // digit gives "".
    bool pendingSeparator = false;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        bool isAsciiLetterOrDigit = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
        if (isAsciiLetterOrDigit) {
            if (pendingSeparator && !name.empty())
                name += '_';
            pendingSeparator = false;
            // Lower-cased by hand, which changes only ASCII letters whatever the locale.
            name += byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : char(byte);
        } else {
            pendingSeparator = true;
        }
    }
    return name;
}

core::Value::Dictionary KDFirebase::remoteConfigDefaults() const
{
    // Read again on every call; nothing is cached.
    auto file = m_bundle ? m_bundle->pathForResource(kRemoteConfigResourceName, "plist") : std::nullopt;
    if (!file)
        return {};
    auto list = core::PropertyList::readFile(*file);
    // An unreadable file and a root that is not a dictionary both give no defaults.
    if (!list || !list->isDictionary()) {
        KDDebug::log("RemoteConfig: remoteConfig.plist is not a dictionary");
        return {};
    }
    return *list->dictionary();
}
