// zorbel-kit-demo: the play app in a window with the kit's corner tiles and web page screen driven by
// hand. A local server on 127.0.0.1 serves a promotion picture and a page; once the menu is on screen
// the promotion tile shows that picture in the bottom-right corner and the parents tile fades in at
// the top left (a tap on it is only reported). A tap on the promotion tile opens the
// page: inline over the menu the first time, presented modally the next, and so on; the page's close
// button closes it. What happens is written to standard error ("kit-demo: ..."), so that a script can
// follow along (tools/kitdemo/screenshots.sh). Options as for the app (see shell::Shell).

#include "ZorbelLaunch.h"

#include "KeluBrimble/KDAnalytics.h"
#include "KeluBrimble/KeluBrimble.h"

#include "shell/Shell.h"

#include "ui/ViewController.h"
#include "ui/Window.h"

#include "core/Context.h"
#include "core/NotificationCenter.h"
#include "core/RunLoop.h"

#include <cairo.h>
#include <libsoup/soup.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

void say(std::string const& line)
{
    std::fprintf(stderr, "kit-demo: %s\n", line.c_str());
}

// A bright promotion card, 360 x 240 pixels: a sky, a sun, hills and a big round "play" button.
std::string promoPicture()
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 360, 240);
    cairo_t* cr = cairo_create(surface);
    cairo_new_sub_path(cr);
    double const r = 28;
    cairo_arc(cr, 360 - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, 360 - r, 240 - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, 240 - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_clip(cr);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, 240);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.36, 0.72, 1.0);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.72, 0.9, 1.0);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    auto disc = [cr](double red, double green, double blue, double x, double y, double radius) {
        cairo_set_source_rgb(cr, red, green, blue);
        cairo_arc(cr, x, y, radius, 0, 2 * M_PI);
        cairo_fill(cr);
    };
    disc(1.0, 0.82, 0.25, 70, 64, 34); // the sun
    disc(0.36, 0.76, 0.35, 90, 300, 150); // two hills
    disc(0.28, 0.66, 0.3, 300, 320, 160);
    disc(0.91, 0.25, 0.24, 250, 110, 62); // the play button
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 232, 78);
    cairo_line_to(cr, 286, 110);
    cairo_line_to(cr, 232, 142);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(surface, [](void* closure, unsigned char const* data, unsigned length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<char const*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    }, &png);
    cairo_surface_destroy(surface);
    return png;
}

constexpr char const* kPage = R"(<!doctype html><html><head><meta charset="utf-8"><style>
body { margin: 0; font-family: sans-serif; }
#container-wrap { background-color: rgb(255, 244, 220); min-height: 100vh; padding: 120px 60px; box-sizing: border-box; }
h1 { color: rgb(58, 134, 255); font-size: 56px; margin: 0 0 24px; }
p { color: rgb(61, 43, 31); font-size: 28px; line-height: 1.4; }
</style></head><body><div id="container-wrap">
<h1>Hello from the maker</h1>
<p>This page is served on 127.0.0.1 and shown in the kit's web page screen.</p>
<p>The button in the top-left corner closes it.</p>
</div></body></html>)";

// Serves "/promo.png" and "/page.html" on a free loopback port.
class DemoServer {
public:
    DemoServer()
        : m_picture(promoPicture())
    {
        m_server = soup_server_new(nullptr, nullptr);
        GError* error = nullptr;
        if (!soup_server_listen_local(m_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error))
            g_error("the demo server cannot listen: %s", error->message);
        GSList* uris = soup_server_get_uris(m_server);
        m_port = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        soup_server_add_handler(m_server, nullptr, &DemoServer::handle, this, nullptr);
    }
    ~DemoServer()
    {
        soup_server_disconnect(m_server);
        g_object_unref(m_server);
    }
    DemoServer(DemoServer const&) = delete;
    DemoServer& operator=(DemoServer const&) = delete;

    std::string address(std::string const& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + "/" + path; }

private:
    static void handle(SoupServer*, SoupServerMessage* message, char const* path, GHashTable*, gpointer data)
    {
        auto* self = static_cast<DemoServer*>(data);
        std::string const route = path;
        if (route == "/promo.png") {
            soup_server_message_set_status(message, 200, nullptr);
            soup_server_message_set_response(message, "image/png", SOUP_MEMORY_COPY, self->m_picture.data(), self->m_picture.size());
        } else if (route == "/page.html") {
            soup_server_message_set_status(message, 200, nullptr);
            soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, kPage, std::char_traits<char>::length(kPage));
        } else {
            soup_server_message_set_status(message, 404, nullptr);
        }
    }

    std::string m_picture;
    SoupServer* m_server = nullptr;
    int m_port = 0;
};

// Shows the tile once the menu is on screen, and opens the page on each tap of the tile.
class Driver {
public:
    explicit Driver(DemoServer const& server)
        : m_server(server)
    {
        auto& center = core::NotificationCenter::defaultCenter();
        m_tap = center.observe("OnPromoTap", nullptr, [this](core::Notification const&) { openPage(); });
        m_parentsTap = center.observe("OnParentsTap", nullptr, [](core::Notification const&) { say("parents tile tapped"); });
        m_closed = center.observe("InvokeOnWebViewDidDisappear", nullptr, [](core::Notification const&) { say("page closed"); });
        m_poll = core::RunLoop::main().every(std::chrono::milliseconds(500), [this] { showTileOnMenu(); });
    }

private:
    void showTileOnMenu()
    {
        auto window = ui::Window::keyWindow();
        auto root = window ? window->rootViewController() : nullptr;
        // The intro is presented over the menu until it ends or is touched.
        if (!root || root->presentedViewController())
            return;
        m_poll.cancel();
        KeluBrimble::sharedInstance()->showPromoTileWithURL(m_server.address("promo.png"));
        KeluBrimble::sharedInstance()->showParentsTileAnimated(true);
        say("menu on screen, tiles requested");
    }

    void openPage()
    {
        bool const modally = m_opened++ % 2 == 1;
        say(std::string("promotion tile tapped, opening the page ") + (modally ? "modally" : "inline"));
        KeluBrimble::sharedInstance()->openURL(m_server.address("page.html"), modally);
    }

    DemoServer const& m_server;
    core::NotificationCenter::Token m_tap;
    core::NotificationCenter::Token m_parentsTap;
    core::NotificationCenter::Token m_closed;
    core::ScheduledCall m_poll;
    int m_opened = 0;
};

} // namespace

int main(int argc, char** argv)
{
    core::Context context;
    KDAnalytics::load();
    DemoServer server;
    std::unique_ptr<Driver> driver;
    shell::ShellOptions defaults;
    defaults.applicationId = "org.zorbel.KitDemo";
    defaults.title = "Zorbel kit demo";
    shell::Shell shell(shell::Shell::optionsFromArguments(argc, argv, defaults), [&] {
        auto delegate = zorbel::launchApp();
        driver = std::make_unique<Driver>(server);
        return delegate;
    });
    int const status = shell.run();
    driver.reset();
    return status;
}
