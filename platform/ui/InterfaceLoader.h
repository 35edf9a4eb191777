#pragma once
// ui::InterfaceLoader: builds a screen's objects from an interface file, a JSON document of ours in a
// bundle ("MenuViewController.json"), and connects them to an owner (usually the view controller
// named after the file).
//
// Order: every object of the file is built first, depth first in file order (a view's subviews are
// added in file order, so later means in front); then the connections are made: outlets (the owner's,
// then each object's, "delegate" among them), custom properties, then button actions; then every
// built object that is InterfaceConnectable gets awakeFromInterface(), in file order. The owner's
// viewDidLoad comes after load() returns (ViewController::view() calls it).
//
// The format:
//   {
//     "objects": [
//       { "id": "root", "class": "View", "frame": [0, 0, 768, 1024], "backgroundColor": "#FFFFFF",
//         "subviews": [
//           { "class": "ImageView", "frame": [0, 0, 768, 1024], "image": "menu-background" },
//           { "id": "play", "class": "Button", "frame": [284, 600, 200, 200], "image": "play",
//             "highlightedImage": "play-pressed",
//             "actions": [ { "event": "touchUpInside", "target": "owner", "action": "playGame" } ] },
//           { "class": "Label", "frame": [20, 20, 300, 40], "text": "Hello", "textColor": "#223344",
//             "font": { "family": "DejaVu Sans", "size": 24, "bold": true }, "textAlignment": "center" },
//           { "id": "plate", "class": "CookiePlate", "frame": [100, 700, 240, 240],
//             "outlets": { "delegate": "owner" }, "properties": { "assetIndex": 0 } } ] },
//       { "id": "navigation", "class": "NavigationController" }
//     ],
//     "outlets": { "view": "root", "playButton": "play" }
//   }
// "owner" names the owner object wherever an id is expected. Keys every view reads: "frame" [x, y, w,
// h], "center" [x, y], "backgroundColor" ("#RRGGBB", "#RRGGBBAA" or [r, g, b, a] in 0..1), "alpha",
// "hidden", "userInteractionEnabled", "clipsToBounds", "multipleTouch", "exclusiveTouch", "tag",
// "autoresizing" (a list of "flexibleLeftMargin", "flexibleWidth", "flexibleRightMargin",
// "flexibleTopMargin", "flexibleHeight", "flexibleBottomMargin"), "contentMode" ("scaleToFill",
// "scaleAspectFit", "scaleAspectFill", "center", "top", "bottom", "left", "right"), "subviews".
// ImageView: "image", "highlightedImage". Button: "image", "highlightedImage", "selectedImage",
// "disabledImage", "enabled", "actions" (events "touchDown", "touchUpInside", "touchUpOutside",
// "touchCancel"). Label and TextField: "text", "font", "textColor", "textAlignment" ("left", "center",
// "right"); Label "numberOfLines"; TextField "placeholder", "keyboardType" ("default", "numberPad").
// ActivityIndicatorView: "style" ("large", "white"), "hidesWhenStopped", "animating". Pictures are
// looked up by name in the file's bundle (through Image::named for the main bundle; in a sub-bundle
// "name@2x.png" first on a screen of scale 2 or more, then "name.png", then the name as given).
//
// Classes: the built-in ones above plus View, Window (screen-sized unless the file gives a frame),
// NavigationController and ViewController; the app
// registers its own by name with a factory, its from-file constructor. A factory makes the object
// and may call decoder.decodeView() itself (to run code after the file's properties and subviews are
// in place); otherwise the loader decodes a view right after the factory returns. Errors (a file that
// is not JSON, an unknown class, a duplicate id, an outlet to an unknown id or that the object does
// not have, an unknown action) fail the load with a message; nothing half-built is connected.
// Main thread only.

#include "ui/Geometry.h"

#include "core/Object.h"
#include "core/Result.h"
#include "core/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {
class Bundle;
}

namespace ui {

class Image;
class InterfaceLoader;
class View;

// One object's description while it is built.
class InterfaceDecoder {
public:
    core::Value const& description() const { return m_description; }
    // A member of the description, or null.
    core::Value const* find(std::string_view key) const { return m_description.find(key); }
    Rect frame() const;
    // A picture of the file's bundle by name; null when there is none.
    std::shared_ptr<Image const> image(std::string_view name) const;
    // Applies the view keys and builds the subviews (once; later calls do nothing).
    void decodeView(View& view);

private:
    friend class InterfaceLoader;
    InterfaceDecoder(InterfaceLoader& loader, core::Value const& description) : m_loader(loader), m_description(description) {}

    InterfaceLoader& m_loader;
    core::Value const& m_description;
    bool m_decoded = false;
};

class InterfaceLoader {
public:
    using Factory = std::function<std::shared_ptr<core::Object>(InterfaceDecoder& decoder)>;

    struct Loaded {
        // Objects by id (the owner is not among them).
        std::map<std::string, std::shared_ptr<core::Object>, std::less<>> objects;
        // The file's top-level objects that are views, in file order.
        std::vector<std::shared_ptr<View>> topLevelViews;
        std::vector<std::shared_ptr<core::Object>> topLevelObjects;
    };
    // The loaded objects, or the message of the first error.
    using Result = core::Result<Loaded>;

    // Registers (or replaces) a class by name, process-wide.
    static void registerClass(std::string name, Factory factory);
    static bool isRegistered(std::string_view name);

    // Loads "<name>.json" from `bundle`.
    static Result load(core::Bundle const& bundle, std::string_view name, std::shared_ptr<core::Object> const& owner);
    // Loads a document given as text; pictures come from `bundle`.
    static Result loadText(std::string_view json, core::Bundle const& bundle, std::shared_ptr<core::Object> const& owner);

private:
    friend class InterfaceDecoder;
    InterfaceLoader(core::Bundle const& bundle, std::shared_ptr<core::Object> owner) : m_bundle(bundle), m_owner(std::move(owner)) {}

    Result run(core::Value const& document);
    std::shared_ptr<core::Object> build(core::Value const& description);
    void decodeView(View& view, core::Value const& description);
    void fail(std::string message);
    std::shared_ptr<core::Object> resolve(std::string_view id);
    void connect(core::Value const& document);
    void connectOutlets(std::shared_ptr<core::Object> const& object, core::Value const& outlets, std::string_view where);
    void connectActions(std::shared_ptr<core::Object> const& object, core::Value const& actions);
    std::shared_ptr<Image const> image(std::string_view name) const;

    core::Bundle const& m_bundle;
    std::shared_ptr<core::Object> m_owner;
    Loaded m_loaded;
    // Built objects with their descriptions, in build order.
    std::vector<std::pair<std::shared_ptr<core::Object>, core::Value const*>> m_built;
    std::optional<std::string> m_error;
};

} // namespace ui
