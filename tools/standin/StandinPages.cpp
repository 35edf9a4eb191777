#include "standin/StandinPages.h"

#include <cairo.h>

#include <cmath>

namespace standin {

namespace {

// How the maker's pages start the page bridge: callbacks in window.WVJBCallbacks, then a hidden
// frame that asks native code for the bridge's script. Outside the app nothing answers and the
// callbacks never run, so the pages work in a browser too.
constexpr char const* kBridgeStart = R"(
function withBridge(callback) {
  if (window.WebViewJavascriptBridge) { return callback(WebViewJavascriptBridge); }
  if (window.WVJBCallbacks) { return window.WVJBCallbacks.push(callback); }
  window.WVJBCallbacks = [callback];
  var frame = document.createElement('iframe');
  frame.style.display = 'none';
  frame.src = 'https://__bridge_loaded__';
  document.documentElement.appendChild(frame);
}
function call(name, data, show) {
  withBridge(function (bridge) {
    bridge.callHandler(name, data, function (answer) {
      if (show) { show(answer); }
      var line = document.createElement('li');
      line.textContent = name + ' \u2192 ' + JSON.stringify(answer);
      document.getElementById('log').appendChild(line);
    });
  });
}
)";

// The overlay is hidden until the parents' page's "More" button sets its display to block. Its
// inner box is centred and takes 70% of the width.
constexpr char const* kStyle = R"(
body { font-family: sans-serif; margin: 0; padding: 24px; background: #fff7e6; color: #3a2a1a; }
h1 { color: #e8572a; }
button { font-size: 18px; margin: 6px 4px; padding: 12px 18px; border: 0; border-radius: 14px;
  background: #4aa3df; color: white; }
button.close { background: #e8572a; }
#overlay { display: none; position: fixed; inset: 0; background: rgba(0,0,0,0.5); }
#overlay div { margin: 30% auto; width: 70%; padding: 24px; border-radius: 18px; background: white; }
#log { font-size: 13px; color: #6b5a4a; }
)";

// Order matters: the log list comes before the script, so call can find it by id, and kBridgeStart
// comes before the page script, so call and withBridge are defined when the page script runs at
// load.
std::string page(std::string const& title, std::string const& body, std::string const& script)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>"
        + title + "</title><style>" + kStyle + "</style></head>\n<body>\n" + body + "\n<ul id=\"log\"></ul>\n<script>"
        + kBridgeStart + script + "</script>\n</body></html>\n";
}

} // namespace

// Both buttons send handleAction: "Get it" with a storeAction whose store_url is built from
// location.origin, so it points back at whichever server served the page, and "Close" with a
// closeAction. At load the page only calls homeButtonIsAvailable.
std::string promotionPage()
{
    return page("Tea Party", R"html(<h1>Tea Party</h1>
<p>Pour the tea, serve the cookies and wash up: a new game from Kelu Dulo.</p>
<button onclick="call('handleAction', {action: 'storeAction', store_url: location.origin + '/promo/store.html',
  analytics: {event_name: 'X-Promo - Store Button', event_properties: {page: 'promotion'}}})">Get it</button>
<button class="close" onclick="call('handleAction', {action: 'closeAction',
  analytics: {event_name: 'X-Promo - Page Closed'}})">Close</button>)html",
        "call('homeButtonIsAvailable', null);\n");
}

// At load the page calls isNativeAvailable and getPreferences. The answer to isNativeAvailable is
// compared with the string 'true', not a boolean. "Read a tip" saves two preference values and
// calls getPreferences again once that action is answered, so the "Saved here" line shows what was
// stored. "More" shows the overlay and reports overlayDidAppear, and its OK button hides the
// overlay and reports overlayDidDisappear.
std::string parentsPage()
{
    return page("For parents", R"html(<h1>For parents</h1>
<p id="native">Looking for the app&hellip;</p>
<p>Saved here: <span id="prefs">nothing yet</span></p>
<button onclick="call('handleAction', {action: 'eventAction', analytics: {event_name: 'For Parents - Tip Read',
  event_properties: {tip: 'tea'}}, save_to_preferences: {tipRead: true, readAt: new Date().toISOString()}},
  function () { call('getPreferences', null, showPrefs); })">Read a tip</button>
<button onclick="document.getElementById('overlay').style.display = 'block'; call('overlayDidAppear', null)">More</button>
<button onclick="call('loadUrl', location.origin + '/promo/page.html')">Our new game</button>
<button onclick="call('loadUrlExternal', 'https://www.example.org/')">Website</button>
<button onclick="call('handleAction', {action: 'linkAction', web_url: 'https://www.example.org/privacy',
  analytics: {event_name: 'For Parents - Privacy'}})">Privacy</button>
<button onclick="call('handleAction', {action: 'storeAction', web_url: 'https://www.example.org/apps'})">All apps</button>
<button onclick="call('handleAction', {action: 'videoAction', analytics: {event_name: 'For Parents - Video'}})">Video</button>
<button class="close" onclick="call('handleAction', {action: 'closeAction',
  analytics: {event_name: 'For Parents - Closed'}})">Back to the game</button>
<div id="overlay"><div><p>Everything here is made for children aged 2 to 5.</p>
<button onclick="document.getElementById('overlay').style.display = 'none'; call('overlayDidDisappear', null)">OK</button>
</div></div>)html",
        R"js(function showPrefs(text) { document.getElementById('prefs').textContent = text || 'nothing yet'; }
call('isNativeAvailable', null, function (answer) {
  document.getElementById('native').textContent = answer === 'true' ? 'Opened in the app.' : 'Opened in a browser.';
});
call('homeButtonIsAvailable', null);
call('getPreferences', null, showPrefs);
)js");
}

// All sizes scale with pixels. For 300: the corner radius is 54, the body is a circle centred at
// (150, 135) with radius 66, the spout is a 54 x 18 rectangle at (198, 108), and the lid is a
// circle of radius 15 at (150, 66).
std::string promotionTilePicture(int pixels)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* cr = cairo_create(surface);
    double const size = pixels;
    // A rounded orange card with a teapot of circles (no text: shapes need no fonts).
    double const r = size * 0.18;
    // Four quarter arcs clockwise from the top-right corner trace the rounded square; cairo joins
    // each arc to the previous one with a straight edge.
    cairo_new_sub_path(cr);
    cairo_arc(cr, size - r, r, r, -M_PI / 2, 0);
    cairo_arc(cr, size - r, size - r, r, 0, M_PI / 2);
    cairo_arc(cr, r, size - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.99, 0.62, 0.20);
    cairo_fill(cr);
    // The blue shapes that follow are each filled on their own, since cairo_fill clears the path
    // after painting it.
    cairo_set_source_rgb(cr, 0.29, 0.64, 0.87);
    cairo_arc(cr, size * 0.5, size * 0.45, size * 0.22, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, size * 0.66, size * 0.36, size * 0.18, size * 0.06);
    cairo_fill(cr);
    cairo_arc(cr, size * 0.5, size * 0.22, size * 0.05, 0, 2 * M_PI);
    cairo_fill(cr);
    // Only the drawing context is released here; the surface stays alive until it has been
    // encoded.
    cairo_destroy(cr);

    std::string png;
    // The unary plus turns the captureless lambda into a plain function pointer, which is what
    // cairo_surface_write_to_png_stream takes. The closure is the png string, and the chunks are
    // appended as they arrive.
    auto write = +[](void* closure, unsigned char const* data, unsigned int length) -> cairo_status_t {
        static_cast<std::string*>(closure)->append(reinterpret_cast<char const*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    // If encoding fails, any partial bytes are dropped, so the caller gets an empty string.
    if (cairo_surface_write_to_png_stream(surface, write, &png) != CAIRO_STATUS_SUCCESS)
        png.clear();
    cairo_surface_destroy(surface);
    return png;
}

} // namespace standin
