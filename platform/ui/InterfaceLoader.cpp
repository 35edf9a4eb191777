/*
 * Turns a JSON interface description into live objects. load() and loadText() find and parse the
 * text, then a fresh InterfaceLoader runs in three phases. First, build() makes each object
 * through a registered factory and decodes view properties, building subviews recursively. Next,
 * connect() wires owner outlets, object outlets, custom properties and button actions by id.
 * Finally, every built object that is InterfaceConnectable gets awakeFromInterface(). The first
 * error is kept in m_error, each phase stops at it, and the caller gets only that failure message.
 * The class registry is shared by all loads and guarded by a mutex.
 */
#include "ui/InterfaceLoader.h"

#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/InterfaceConnectable.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TextField.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include "core/Bundle.h"
#include "core/Device.h"
#include "core/Json.h"

#include <cstdlib>
#include <mutex>
#include <set>

namespace ui {

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, InterfaceLoader::Factory, std::less<>> factories;
};

Registry& registry()
{
    // Allocated once on first use and never freed, so the registry stays usable however late other
    // static objects call into it.
    static Registry* instance = [] {
        auto* r = new Registry;
        r->factories["View"] = [](InterfaceDecoder& d) { return std::make_shared<View>(d.frame()); };
        r->factories["ImageView"] = [](InterfaceDecoder& d) { return std::make_shared<ImageView>(d.frame()); };
        r->factories["Button"] = [](InterfaceDecoder& d) { return std::make_shared<Button>(d.frame()); };
        r->factories["Label"] = [](InterfaceDecoder& d) { return std::make_shared<Label>(d.frame()); };
        r->factories["TextField"] = [](InterfaceDecoder& d) { return std::make_shared<TextField>(d.frame()); };
        r->factories["ActivityIndicatorView"] = [](InterfaceDecoder& d) {
            // Only the word "large" picks the large style; anything else, or no "style" key, gives
            // the plain one. The frame is not read for this class.
            auto style = ActivityIndicatorStyle::White;
            if (auto const* s = d.find("style"); s && s->textValue() == "large")
                style = ActivityIndicatorStyle::WhiteLarge;
            auto indicator = std::make_shared<ActivityIndicatorView>(style);
            return indicator;
        };
        // Classes that are not views ignore the decoder and get no frame.
        r->factories["Window"] = [](InterfaceDecoder&) { return std::make_shared<Window>(); };
        r->factories["ViewController"] = [](InterfaceDecoder&) { return std::make_shared<ViewController>(); };
        r->factories["NavigationController"] = [](InterfaceDecoder&) { return std::make_shared<NavigationController>(); };
        return r;
    }();
    return *instance;
}

std::optional<double> number(core::Value const* value)
{
    // Only a numeric value counts; text such as "3" gives nothing, so the setting is left as it
    // was.
    if (!value || !value->isNumber())
        return std::nullopt;
    return value->realValue();
}

std::optional<std::vector<double>> numbers(core::Value const* value, std::size_t count)
{
    // The count must match exactly: [1, 2, 3] asked for as 4 gives nothing, and one non-number
    // anywhere voids the whole list.
    if (!value || !value->array() || value->array()->size() != count)
        return std::nullopt;
    std::vector<double> result;
    for (auto const& item : *value->array()) {
        if (!item.isNumber())
            return std::nullopt;
        result.push_back(item.realValue());
    }
    return result;
}

std::optional<Color> color(core::Value const* value)
{
    if (!value)
        return std::nullopt;
    // Four numbers are red, green, blue, alpha. Three numbers leave alpha to Color::rgba's own
    // default.
    if (auto parts = numbers(value, 4))
        return Color::rgba((*parts)[0], (*parts)[1], (*parts)[2], (*parts)[3]);
    if (auto parts = numbers(value, 3))
        return Color::rgba((*parts)[0], (*parts)[1], (*parts)[2]);
    auto const* text = value->text();
    // Text must be "#rrggbb" or "#rrggbbaa". Every digit is checked before strtoul runs, so
    // strtoul never stops early on junk. "#ff8000" gives 255/255 = 1.0, 128/255 ≈ 0.502, 0 and
    // alpha 1.0.
    if (!text || text->empty() || (*text)[0] != '#' || (text->size() != 7 && text->size() != 9))
        return std::nullopt;
    for (std::size_t i = 1; i < text->size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>((*text)[i])))
            return std::nullopt;
    }
    auto channel = [&](std::size_t at) { return double(std::strtoul(text->substr(at, 2).c_str(), nullptr, 16)) / 255.0; };
    return Color::rgba(channel(1), channel(3), channel(5), text->size() == 9 ? channel(7) : 1.0);
}

std::optional<TextAlignment> alignment(core::Value const* value)
{
    if (!value)
        return std::nullopt;
    auto text = value->textValue();
    if (text == "left")
        return TextAlignment::Left;
    if (text == "center")
        return TextAlignment::Center;
    if (text == "right")
        return TextAlignment::Right;
    // An unknown word gives nothing, so the view keeps its current alignment.
    return std::nullopt;
}

std::optional<Font> font(core::Value const* value)
{
    if (!value || !value->isDictionary())
        return std::nullopt;
    // Starts from Font's defaults and overrides only the keys present; a non-text family is
    // ignored.
    Font result;
    if (auto const* family = value->find("family"); family && family->text())
        result.family = *family->text();
    if (auto size = number(value->find("size")))
        result.pointSize = *size;
    if (auto const* bold = value->find("bold"))
        result.bold = bold->boolValue();
    return result;
}

std::optional<bool> flag(core::Value const* value)
{
    // Only a real boolean counts; a number such as 1 is ignored, not converted.
    if (!value || !value->isBool())
        return std::nullopt;
    return value->asBool();
}

std::optional<ControlEvent> controlEvent(std::string const& name)
{
    if (name == "touchDown")
        return ControlEvent::TouchDown;
    if (name == "touchUpInside")
        return ControlEvent::TouchUpInside;
    if (name == "touchUpOutside")
        return ControlEvent::TouchUpOutside;
    if (name == "touchCancel")
        return ControlEvent::TouchCancel;
    return std::nullopt;
}

} // namespace

// --- InterfaceDecoder ---

Rect InterfaceDecoder::frame() const
{
    if (auto parts = numbers(find("frame"), 4))
        return { (*parts)[0], (*parts)[1], (*parts)[2], (*parts)[3] };
    return {};
}

std::shared_ptr<Image const> InterfaceDecoder::image(std::string_view name) const
{
    return m_loader.image(name);
}

void InterfaceDecoder::decodeView(View& view)
{
    // Decoding runs once per decoder. A factory that calls decodeView() itself gets the file's
    // properties applied before it returns, and build()'s later call is then skipped.
    if (m_decoded)
        return;
    m_decoded = true;
    m_loader.decodeView(view, m_description);
}

// --- InterfaceLoader ---

void InterfaceLoader::registerClass(std::string name, Factory factory)
{
    auto& r = registry();
    std::lock_guard lock(r.lock);
    // A name already present, a built-in included, is replaced by the new factory.
    r.factories[std::move(name)] = std::move(factory);
}

bool InterfaceLoader::isRegistered(std::string_view name)
{
    auto& r = registry();
    std::lock_guard lock(r.lock);
    return r.factories.find(name) != r.factories.end();
}

InterfaceLoader::Result InterfaceLoader::load(core::Bundle const& bundle, std::string_view name, std::shared_ptr<core::Object> const& owner)
{
    auto path = bundle.pathForResource(name, "json");
    if (!path)
        return Result::failure("no interface file " + std::string(name) + ".json");
    // The file is read by the file name that pathForResource() found, then by name + ".json". The
    // error shown comes from the second attempt.
    auto text = bundle.readFile(path->filename().string());
    if (!text)
        text = bundle.readFile(std::string(name) + ".json");
    if (!text)
        return Result::failure("cannot read " + path->string() + ": " + text.error());
    return loadText(*text, bundle, owner);
}

InterfaceLoader::Result InterfaceLoader::loadText(std::string_view json, core::Bundle const& bundle, std::shared_ptr<core::Object> const& owner)
{
    auto document = core::Json::parse(json);
    if (!document)
        return Result::failure("not a JSON object: " + document.error());
    if (!document->isDictionary())
        return Result::failure("not a JSON object");
    // Each load gets its own loader, so ids, built objects and the error never carry over between
    // loads.
    InterfaceLoader loader(bundle, owner);
    return loader.run(*document);
}

InterfaceLoader::Result InterfaceLoader::run(core::Value const& document)
{
    auto const* objects = document.find("objects");
    // A file without "objects" is allowed and builds nothing; one whose "objects" is not a list
    // fails.
    if (objects && !objects->array())
        return Result::failure("\"objects\" is not a list");
    if (objects) {
        for (auto const& description : *objects->array()) {
            // Only top-level entries are listed in the result; subviews are built inside build()
            // and appear only in m_built and, when they carry an id, in objects.
            auto object = build(description);
            if (m_error)
                return Result::failure(*m_error);
            m_loaded.topLevelObjects.push_back(object);
            if (auto view = std::dynamic_pointer_cast<View>(object))
                m_loaded.topLevelViews.push_back(view);
        }
    }
    connect(document);
    if (m_error)
        return Result::failure(*m_error);
    // m_built is in build order, and a parent is recorded before its subviews are built, so a
    // parent is woken before its children.
    for (auto const& [object, description] : m_built) {
        if (auto* connectable = dynamic_cast<InterfaceConnectable*>(object.get()))
            connectable->awakeFromInterface();
    }
    return Result(std::move(m_loaded));
}

void InterfaceLoader::fail(std::string message)
{
    // Only the first message is kept; later failures are dropped.
    if (!m_error)
        m_error = std::move(message);
}

std::shared_ptr<core::Object> InterfaceLoader::build(core::Value const& description)
{
    // Once a load has failed, further builds stop at once.
    if (m_error)
        return nullptr;
    if (!description.isDictionary()) {
        fail("an object is not a JSON object");
        return nullptr;
    }
    // An entry without "class" is a plain View.
    auto className = description.find("class") ? description.find("class")->textValue() : std::string("View");
    Factory factory;
    {
        auto& r = registry();
        std::lock_guard lock(r.lock);
        auto it = r.factories.find(className);
        if (it != r.factories.end())
            factory = it->second;
    }
    if (!factory) {
        fail("unknown class " + className);
        return nullptr;
    }
    InterfaceDecoder decoder(*this, description);
    auto object = factory(decoder);
    if (!object) {
        fail("the class " + className + " made nothing");
        return nullptr;
    }
    if (auto const* id = description.find("id")) {
        auto name = id->textValue();
        // Ids must be non-empty and unique, and "owner" is reserved because resolve() maps it to
        // the owner.
        if (name.empty() || name == "owner" || m_loaded.objects.count(name)) {
            fail("bad or repeated id \"" + name + "\"");
            return nullptr;
        }
        m_loaded.objects[name] = object;
    }
    // Keeps a pointer into the parsed document, which lives for the whole of run(), so connect()
    // can read each object's outlets, properties and actions later.
    m_built.emplace_back(object, &description);
    if (auto view = std::dynamic_pointer_cast<View>(object))
        decoder.decodeView(*view);
    return object;
}

void InterfaceLoader::decodeView(View& view, core::Value const& d)
{
    // The frame is set before the centre, so a "center" key moves the framed view.
    if (auto parts = numbers(d.find("frame"), 4))
        view.setFrame({ (*parts)[0], (*parts)[1], (*parts)[2], (*parts)[3] });
    if (auto parts = numbers(d.find("center"), 2))
        view.setCenter({ (*parts)[0], (*parts)[1] });
    if (auto c = color(d.find("backgroundColor")))
        view.setBackgroundColor(*c);
    if (auto a = number(d.find("alpha")))
        view.setAlpha(*a);
    if (auto f = flag(d.find("hidden")))
        view.setHidden(*f);
    if (auto f = flag(d.find("userInteractionEnabled")))
        view.setUserInteractionEnabled(*f);
    if (auto f = flag(d.find("clipsToBounds")))
        view.setClipsToBounds(*f);
    if (auto f = flag(d.find("multipleTouch")))
        view.setMultipleTouchEnabled(*f);
    if (auto f = flag(d.find("exclusiveTouch")))
        view.setExclusiveTouch(*f);
    if (auto const* tag = d.find("tag"); tag && tag->isInteger())
        view.setTag(long(tag->integerValue()));
    if (auto const* mask = d.find("autoresizing"); mask && mask->array()) {
        static const std::map<std::string, unsigned, std::less<>> names = {
            { "flexibleLeftMargin", FlexibleLeftMargin }, { "flexibleWidth", FlexibleWidth },
            { "flexibleRightMargin", FlexibleRightMargin }, { "flexibleTopMargin", FlexibleTopMargin },
            { "flexibleHeight", FlexibleHeight }, { "flexibleBottomMargin", FlexibleBottomMargin },
        };
        unsigned bits = 0;
        // ["flexibleWidth", "flexibleHeight"] gives FlexibleWidth | FlexibleHeight. One unknown
        // name fails the load before any mask is set.
        for (auto const& item : *mask->array()) {
            auto it = names.find(item.textValue());
            if (it == names.end())
                return fail("unknown autoresizing flag " + item.description());
            bits |= it->second;
        }
        view.setAutoresizingMask(bits);
    }
    if (auto const* mode = d.find("contentMode")) {
        static const std::map<std::string, ContentMode, std::less<>> modes = {
            { "scaleToFill", ContentMode::ScaleToFill }, { "scaleAspectFit", ContentMode::ScaleAspectFit },
            { "scaleAspectFill", ContentMode::ScaleAspectFill }, { "center", ContentMode::Center },
            { "top", ContentMode::Top }, { "bottom", ContentMode::Bottom }, { "left", ContentMode::Left },
            { "right", ContentMode::Right },
        };
        auto it = modes.find(mode->textValue());
        // An unknown mode name fails the whole load instead of being ignored.
        if (it == modes.end())
            return fail("unknown content mode " + mode->description());
        view.setContentMode(it->second);
    }

    // A missing or non-text key is skipped quietly. A name that finds no picture fails the load
    // but still returns null, so no setter is called.
    auto imageOf = [&](char const* key) -> std::shared_ptr<Image const> {
        auto const* name = d.find(key);
        if (!name || !name->text())
            return nullptr;
        auto picture = image(*name->text());
        if (!picture)
            fail("no picture named \"" + *name->text() + "\"");
        return picture;
    };

    // The frame from the file stays; setImage() does not resize the view.
    if (auto* imageView = dynamic_cast<ImageView*>(&view)) {
        if (auto picture = imageOf("image"))
            imageView->setImage(picture);
        if (auto picture = imageOf("highlightedImage"))
            imageView->setHighlightedImage(picture);
    }
    if (auto* button = dynamic_cast<Button*>(&view)) {
        std::pair<char const*, ControlState> const states[] = { { "image", ControlState::Normal }, { "highlightedImage", ControlState::Highlighted },
            { "selectedImage", ControlState::Selected }, { "disabledImage", ControlState::Disabled } };
        // Each key maps to one control state, and only the keys present are set.
        for (auto const& [key, state] : states) {
            if (auto picture = imageOf(key))
                button->setImage(picture, state);
        }
        if (auto f = flag(d.find("enabled")))
            button->setEnabled(*f);
    }
    if (auto* label = dynamic_cast<Label*>(&view)) {
        if (auto const* text = d.find("text"); text && text->text())
            label->setText(*text->text());
        if (auto f = font(d.find("font")))
            label->setFont(*f);
        if (auto c = color(d.find("textColor")))
            label->setTextColor(*c);
        if (auto a = alignment(d.find("textAlignment")))
            label->setTextAlignment(*a);
        if (auto const* lines = d.find("numberOfLines"); lines && lines->isInteger())
            label->setNumberOfLines(int(lines->integerValue()));
    }
    if (auto* field = dynamic_cast<TextField*>(&view)) {
        if (auto const* text = d.find("text"); text && text->text())
            field->setText(*text->text());
        if (auto const* text = d.find("placeholder"); text && text->text())
            field->setPlaceholder(*text->text());
        if (auto f = font(d.find("font")))
            field->setFont(*f);
        if (auto c = color(d.find("textColor")))
            field->setTextColor(*c);
        if (auto a = alignment(d.find("textAlignment")))
            field->setTextAlignment(*a);
        if (auto const* type = d.find("keyboardType"))
            field->setKeyboardType(type->textValue() == "numberPad" ? KeyboardType::NumberPad : KeyboardType::Default);
    }
    if (auto* indicator = dynamic_cast<ActivityIndicatorView*>(&view)) {
        if (auto f = flag(d.find("hidesWhenStopped")))
            indicator->setHidesWhenStopped(*f);
        // Only a true value starts the indicator; false leaves it as made.
        if (auto f = flag(d.find("animating")); f && *f)
            indicator->startAnimating();
    }

    if (auto const* subviews = d.find("subviews")) {
        if (!subviews->array())
            return fail("\"subviews\" is not a list");
        for (auto const& description : *subviews->array()) {
            // Children go through build() like top-level objects, so they get ids, factories and
            // their own properties. m_error is checked before the cast so that a child's own
            // failure is reported instead of "not a view".
            auto child = std::dynamic_pointer_cast<View>(build(description));
            if (m_error)
                return;
            if (!child)
                return fail("a subview is not a view");
            view.addSubview(child);
        }
    }
}

std::shared_ptr<core::Object> InterfaceLoader::resolve(std::string_view id)
{
    // The owner may be null, in which case an outlet naming "owner" fails as an unknown object.
    if (id == "owner")
        return m_owner;
    auto it = m_loaded.objects.find(id);
    return it == m_loaded.objects.end() ? nullptr : it->second;
}

void InterfaceLoader::connect(core::Value const& document)
{
    // Outlets: the owner's first, then each object's in build order.
    if (auto const* outlets = document.find("outlets")) {
        // Owner outlets with no owner fail the whole load instead of being skipped.
        if (!m_owner)
            return fail("the file has owner outlets but no owner was given");
        connectOutlets(m_owner, *outlets, "owner");
    }
    for (auto const& [object, description] : m_built) {
        if (auto const* outlets = description->find("outlets"))
            connectOutlets(object, *outlets, description->find("class") ? description->find("class")->textValue() : "View");
        if (m_error)
            return;
    }
    // Properties are set only after every outlet is connected. Each name must be accepted, or the
    // load fails.
    for (auto const& [object, description] : m_built) {
        auto const* properties = description->find("properties");
        if (!properties)
            continue;
        auto* connectable = dynamic_cast<InterfaceConnectable*>(object.get());
        if (!properties->dictionary() || !connectable)
            return fail("properties for an object that takes none");
        for (auto const& [name, value] : *properties->dictionary()) {
            if (!connectable->setInterfaceProperty(name, value))
                return fail("unknown property " + name);
        }
    }
    // Actions are wired last, after outlets and properties.
    for (auto const& [object, description] : m_built) {
        if (auto const* actions = description->find("actions"))
            connectActions(object, *actions);
        if (m_error)
            return;
    }
}

void InterfaceLoader::connectOutlets(std::shared_ptr<core::Object> const& object, core::Value const& outlets, std::string_view where)
{
    auto* connectable = dynamic_cast<InterfaceConnectable*>(object.get());
    if (!outlets.dictionary() || !connectable)
        return fail("outlets for an object (" + std::string(where) + ") that has none");
    for (auto const& [name, target] : *outlets.dictionary()) {
        // The outlet's value is an id, or "owner".
        auto other = resolve(target.textValue());
        if (!other)
            return fail("outlet " + name + " names an unknown object " + target.description());
        if (!connectable->setOutlet(name, other))
            return fail(std::string(where) + " has no outlet " + name);
    }
}

void InterfaceLoader::connectActions(std::shared_ptr<core::Object> const& object, core::Value const& actions)
{
    auto button = std::dynamic_pointer_cast<Button>(object);
    if (!button || !actions.array())
        return fail("actions on an object that is not a button");
    for (auto const& action : *actions.array()) {
        // Without "event" the action fires on touchUpInside, and without "target" it goes to the
        // owner.
        auto event = controlEvent(action.find("event") ? action.find("event")->textValue() : std::string("touchUpInside"));
        if (!event)
            return fail("unknown control event in " + action.description());
        auto target = resolve(action.find("target") ? action.find("target")->textValue() : std::string("owner"));
        auto name = action.find("action") ? action.find("action")->textValue() : std::string();
        auto* connectable = dynamic_cast<InterfaceConnectable*>(target.get());
        // The handler is looked up on the target now, so a misspelt action fails the load instead
        // of failing at the first tap.
        auto handler = connectable ? connectable->actionNamed(name) : nullptr;
        if (!handler)
            return fail("no action " + name + " for " + action.description());
        // The target is held weakly: the view tree must not keep its controller alive.
        std::weak_ptr<core::Object> weakTarget = target;
        button->addAction(*event, [weakTarget, handler](Button& sender) {
            if (auto strong = weakTarget.lock())
                handler(sender);
        });
    }
}

std::shared_ptr<Image const> InterfaceLoader::image(std::string_view name) const
{
    // The main bundle goes through the named cache, which adds idiom variants and on-demand
    // decoding. Other bundles decode eagerly with no cache.
    if (m_bundle.resourcePath() == core::Bundle::main()->resourcePath())
        return Image::named(name);
    // A sub-bundle: the @2x picture first on a sharp screen, then the plain one.
    std::string base(name);
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0)
        base.resize(base.size() - 4);
    std::vector<std::string> candidates;
    if (core::Device::current().scale() >= 2)
        candidates.push_back(base + "@2x.png");
    candidates.push_back(base + ".png");
    candidates.push_back(std::string(name));
    for (auto const& candidate : candidates) {
        if (auto path = m_bundle.pathForFile(candidate)) {
            if (auto picture = Image::fromFile(*path))
                return picture;
        }
    }
    return nullptr;
}

} // namespace ui
