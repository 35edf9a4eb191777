// The interface-file loader: build order (built, connected, then the controller's viewDidLoad),
// outlets, delegates, custom properties, button actions, z-order, view keys, and clear errors.

#include "UiTestSupport.h"

#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/InterfaceConnectable.h"
#include "ui/InterfaceLoader.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

#include "core/Bundle.h"
#include "core/Device.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Plate and MenuScreen record into the fixture's trace through this pointer. SetUp points it at
// the trace and TearDown clears it, so any use outside a test dereferences null.
uitest::Trace* currentTrace = nullptr;

// Only the dimensions of this picture matter; its pixels are left as the fresh surface holds them.
std::string pngOfSize(int w, int h)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    std::string bytes;
    cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, unsigned char const* data, unsigned length) {
            static_cast<std::string*>(closure)->append(reinterpret_cast<char const*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

// A custom view made through its from-file constructor.
class Plate : public ui::View, public ui::InterfaceConnectable {
public:
    explicit Plate(ui::Rect frame) : View(frame) { currentTrace->add("built-plate"); }
    // Answering false for any other name leaves the outlet unhandled.
    bool setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) override
    {
        if (name != "delegate")
            return false;
        currentTrace->add("delegate-plate");
        return assign(delegate, object);
    }
    bool setInterfaceProperty(std::string const& name, core::Value const& value) override
    {
        if (name != "assetIndex")
            return false;
        // The file gives the property as a JSON number, which is read through integerValue.
        assetIndex = int(value.integerValue());
        currentTrace->add("property-plate");
        return true;
    }
    void awakeFromInterface() override { currentTrace->add("awake-plate"); }
    // Held weakly, so the plate does not keep its owner alive.
    std::weak_ptr<core::Object> delegate;
    int assetIndex = -1;
};

class MenuScreen : public ui::ViewController {
public:
    MenuScreen() = default;
    // The name given here decides which file is loaded from the bundle, as "Screen" loads
    // Screen.json in the test further down.
    explicit MenuScreen(std::shared_ptr<core::Bundle const> bundle) : ViewController("MenuScreen", std::move(bundle)) {}
    bool setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) override
    {
        if (name == "playButton") {
            currentTrace->add("outlet-play");
            return assign(playButton, object);
        }
        if (name == "plate")
            return assign(plate, object);
        // Any other name, such as "view" in menuFile's outlets, is passed to the base class.
        return ViewController::setOutlet(name, object);
    }
    // A null handler for an unknown name is what makes a file with action "fly" fail with "no
    // action fly".
    ActionHandler actionNamed(std::string const& name) override
    {
        if (name == "playGame")
            return [](core::Object&) { currentTrace->add("play-pressed"); };
        return nullptr;
    }
    void viewDidLoad() override { currentTrace->add("view-did-load"); }
    std::shared_ptr<ui::Button> playButton;
    std::shared_ptr<Plate> plate;
};

class InterfaceLoaderTest : public uitest::LoopTest {
protected:
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("ui-interface-" + std::to_string(::getpid()));
    std::shared_ptr<core::Bundle> bundle;

    void SetUp() override
    {
        currentTrace = &trace;
        std::filesystem::create_directories(folder);
        bundle = std::make_shared<core::Bundle>(folder);
        // The factory builds a Plate from the frame the decoder read for the object.
        ui::InterfaceLoader::registerClass("Plate", [](ui::InterfaceDecoder& d) { return std::make_shared<Plate>(d.frame()); });
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        currentTrace = nullptr;
        LoopTest::TearDown();
    }
    void write(std::string const& name, std::string const& text) { std::ofstream(folder / name) << text; }
};

// The root view holds four subviews in this order: image view, button, label, plate. The top-level
// outlets connect the owner to root, play and plate, and the last byte of the colour is the alpha
// 0x80.
constexpr char const* menuFile = R"({
  "objects": [
    { "id": "root", "class": "View", "frame": [0, 0, 768, 1024], "backgroundColor": "#FF000080",
      "subviews": [
        { "class": "ImageView", "frame": [0, 0, 768, 1024], "tag": 7, "contentMode": "center" },
        { "id": "play", "class": "Button", "frame": [284, 600, 200, 200], "exclusiveTouch": true,
          "actions": [ { "event": "touchUpInside", "target": "owner", "action": "playGame" } ] },
        { "class": "Label", "frame": [20, 20, 300, 40], "text": "Hello", "textAlignment": "center",
          "font": { "family": "DejaVu Sans", "size": 24, "bold": true }, "hidden": true, "alpha": 0.5 },
        { "id": "plate", "class": "Plate", "frame": [100, 700, 240, 240], "multipleTouch": true,
          "autoresizing": ["flexibleWidth", "flexibleTopMargin"],
          "outlets": { "delegate": "owner" }, "properties": { "assetIndex": 2 } } ] }
  ],
  "outlets": { "view": "root", "playButton": "play", "plate": "plate" }
})";

TEST_F(InterfaceLoaderTest, BuildsThenConnectsThenLoadsTheView)
{
    write("MenuScreen.json", menuFile);
    auto menu = std::make_shared<MenuScreen>(bundle);
    auto root = menu->view();
    // Every object is built first. Then the owner's outlet is connected before the plate's own
    // delegate, then properties are set, then awakeFromInterface runs, and viewDidLoad comes last.
    EXPECT_EQ(trace.take(), "built-plate, outlet-play, delegate-plate, property-plate, awake-plate, view-did-load");
    EXPECT_EQ(root->viewController(), menu);
    ASSERT_EQ(root->subviews().size(), 4u);
    // Z-order is file order.
    EXPECT_EQ(root->subviews()[1], menu->playButton);
    EXPECT_EQ(root->subviews()[3], menu->plate);
    EXPECT_EQ(menu->plate->delegate.lock(), menu);
    EXPECT_EQ(menu->plate->assetIndex, 2);
    EXPECT_EQ(menu->plate->autoresizingMask(), ui::FlexibleWidth | ui::FlexibleTopMargin);
    EXPECT_TRUE(menu->plate->isMultipleTouchEnabled());
    EXPECT_TRUE(menu->playButton->isExclusiveTouch());
    EXPECT_EQ(root->viewWithTag(7)->contentMode(), ui::ContentMode::Center);
    auto label = std::dynamic_pointer_cast<ui::Label>(root->subviews()[2]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Hello");
    EXPECT_TRUE(label->font().bold);
    EXPECT_TRUE(label->isHidden());
    EXPECT_DOUBLE_EQ(label->alpha(), 0.5);
    EXPECT_EQ(label->textAlignment(), ui::TextAlignment::Center);
    // Alpha 0x80 from the colour string reads as 128 / 255.
    EXPECT_NEAR(root->backgroundColor().alpha, 128.0 / 255.0, 1e-9);

    // The button fires the handler that the owner's actionNamed returned for "playGame".
    menu->playButton->sendActions(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(trace.take(), "play-pressed");
}

TEST_F(InterfaceLoaderTest, AControllerLoadsTheFileNamedForItFromItsBundle)
{
    write("Screen.json", R"({ "objects": [ { "id": "v", "class": "View", "frame": [0, 0, 10, 20] } ] })");
    auto controller = std::make_shared<ui::ViewController>("Screen", bundle);
    EXPECT_EQ(controller->view()->frame(), (ui::Rect { 0, 0, 10, 20 }));
}

TEST_F(InterfaceLoaderTest, BrokenFilesFailWithAReasonAndConnectNothing)
{
    struct Case {
        char const* json;
        char const* reason;
    } const cases[] = {
        { "not json", "not a JSON object" },
        { R"({ "objects": [ { "class": "Nope" } ] })", "unknown class Nope" },
        { R"({ "objects": [ { "id": "a" }, { "id": "a" } ] })", "repeated id" },
        { R"({ "objects": [ { "id": "a" } ], "outlets": { "playButton": "b" } })", "unknown object" },
        { R"({ "objects": [ { "id": "a" } ], "outlets": { "nothing": "a" } })", "no outlet nothing" },
        { R"({ "objects": [ { "class": "Button", "actions": [ { "action": "fly" } ] } ] })", "no action fly" },
        { R"({ "objects": [ { "class": "ImageView", "image": "missing-picture" } ] })", "no picture" },
    };
    for (auto const& c : cases) {
        // A fresh owner for each case, built without a bundle; its playButton must stay null
        // however far the file got before failing.
        auto menu = std::make_shared<MenuScreen>();
        auto loaded = ui::InterfaceLoader::loadText(c.json, *bundle, menu);
        ASSERT_FALSE(loaded) << c.json;
        EXPECT_NE(loaded.error().find(c.reason), std::string::npos) << loaded.error();
        EXPECT_EQ(menu->playButton, nullptr);
    }
    // Discards whatever the failed loads recorded so it cannot leak into later expectations.
    trace.take();
}

TEST_F(InterfaceLoaderTest, PicturesOfASubBundlePreferTheSharpVariant)
{
    write("arrow.png", pngOfSize(10, 6));
    write("arrow@2x.png", pngOfSize(20, 12));
    write("close.png", pngOfSize(4, 4));
    auto json = R"({ "objects": [ { "id": "a", "class": "ImageView", "image": "arrow" },
                                  { "id": "b", "class": "Button", "image": "close.png" } ] })";
    auto& device = core::Device::current();
    auto saved = device.screenSize();
    auto savedScale = device.scale();
    auto savedIdiom = device.idiom();
    // At both scales the picture keeps a size of 10 x 6 points; only its scale follows the device,
    // which shows the @2x file was used on the double screen.
    for (double scale : { 1.0, 2.0 }) {
        device.setScreen(saved, scale, savedIdiom);
        // No owner: the objects are only reached through loaded->objects by id.
        auto loaded = ui::InterfaceLoader::loadText(json, *bundle, nullptr);
        ASSERT_TRUE(loaded) << loaded.error();
        auto image = std::dynamic_pointer_cast<ui::ImageView>(loaded->objects.at("a"))->image();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), scale);
        EXPECT_EQ(image->size(), (ui::Size { 10, 6 }));
        EXPECT_TRUE(std::dynamic_pointer_cast<ui::Button>(loaded->objects.at("b"))->image(ui::ControlState::Normal));
    }
    // The device is shared across tests, so its screen size, scale and idiom are restored.
    device.setScreen(saved, savedScale, savedIdiom);
}

TEST_F(InterfaceLoaderTest, TextFieldsAndNonViewObjects)
{
    auto loaded = ui::InterfaceLoader::loadText(R"({ "objects": [
        { "id": "year", "class": "TextField", "placeholder": "YYYY", "keyboardType": "numberPad" },
        { "id": "nav", "class": "NavigationController" } ] })", *bundle, nullptr);
    ASSERT_TRUE(loaded) << loaded.error();
    auto field = std::dynamic_pointer_cast<ui::TextField>(loaded->objects.at("year"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholder(), "YYYY");
    EXPECT_EQ(field->keyboardType(), ui::KeyboardType::NumberPad);
    // The navigation controller is a top-level object but not a view, so it is counted only among
    // topLevelObjects.
    EXPECT_EQ(loaded->topLevelViews.size(), 1u);
    EXPECT_EQ(loaded->topLevelObjects.size(), 2u);
}

} // namespace
