/*
 * Gathers what the GDK display tells of its OpenGL into GraphicsFacts. It then turns those facts
 * into a renderer with a logged reason, and exports GSK_RENDERER=cairo only when cairo is the
 * choice. probe() reads Mesa's GLX renderer queries on X11 where they exist, and the EGL device's
 * extensions otherwise. It then checks for a DRM render node. use() records that it set the
 * variable, which variableSetForThisProcess() reports later.
 */
#include "shell/RendererChoice.h"

#include "core/Log.h"

#include <epoxy/egl.h>
#include <epoxy/glx.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/wayland/gdkwayland.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string_view>

namespace shell {

namespace {

// Names Mesa gives its drivers that draw on the CPU.
bool namesSoftware(std::string device)
{
    // Works on a lowercased copy, so "LLVMpipe" matches too. The cast to unsigned char keeps
    // tolower defined for bytes above 127.
    std::transform(device.begin(), device.end(), device.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    constexpr std::array<std::string_view, 4> software { "llvmpipe", "softpipe", "swrast", "software rasterizer" };
    return std::any_of(software.begin(), software.end(), [&](std::string_view name) { return device.find(name) != std::string::npos; });
}

// Whole-word test on a space-separated extension list, so "EGL_EXT_device_drm_render_node" alone
// does not count as "EGL_EXT_device_drm". A null list is read as empty and answers false.
bool hasWord(char const* words, std::string_view word)
{
    std::istringstream stream(words ? words : "");
    std::string each;
    while (stream >> each) {
        if (each == word)
            return true;
    }
    return false;
}

bool anyRenderNode()
{
    std::error_code error;
    // With the error_code overload, a missing or unreadable /dev/dri ends the loop instead of
    // throwing, and the answer is false.
    for (std::filesystem::directory_iterator entry("/dev/dri", error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().filename().string().starts_with("renderD"))
            return true;
    }
    return false;
}

// What the EGL display's device says: a software device (Mesa's), or one of a GPU's.
void probeEgl(void* eglDisplay, GraphicsFacts& facts)
{
    // The device query is asked of EGL's client extensions (no display). Without that extension,
    // or without a display, the facts stay as they were.
    if (!eglDisplay || !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_device_query"))
        return;
    EGLAttrib device = 0;
    if (!eglQueryDisplayAttribEXT(EGLDisplay(eglDisplay), EGL_DEVICE_EXT, &device) || !device)
        return;
    char const* extensions = eglQueryDeviceStringEXT(EGLDeviceEXT(device), EGL_EXTENSIONS);
    // A device with neither extension leaves accelerated unknown and the device unnamed.
    if (hasWord(extensions, "EGL_MESA_device_software")) {
        facts.accelerated = false;
        facts.device = "a software EGL device";
    } else if (hasWord(extensions, "EGL_EXT_device_drm")) {
        facts.accelerated = true;
        char const* file = eglQueryDeviceStringEXT(EGLDeviceEXT(device), EGL_DRM_DEVICE_FILE_EXT);
        facts.device = file ? file : "a GPU's EGL device";
    }
}

} // namespace

// The checks run in order and the first that holds wins: a user's renderer, then no OpenGL, then a
// known or named software driver, then a known GPU driver, and last the render node.
RendererChoice RendererChoice::decide(GraphicsFacts const& facts)
{
    if (!facts.userRenderer.empty())
        return { Renderer::User, "GSK_RENDERER=" + facts.userRenderer + ", as set" };
    if (!facts.openGL)
        return { Renderer::GtkDefault, "GTK's default, which draws with cairo where OpenGL is missing" };
    std::string const device = facts.device.empty() ? std::string("the driver names no device") : facts.device;
    // accelerated == false holds only when the driver said so. The second test covers a driver
    // that said nothing and judges it by its name, so an unreported "llvmpipe (LLVM 15.0.6, 256
    // bits)" still gets cairo.
    if (facts.accelerated == false || (!facts.accelerated && namesSoftware(facts.device)))
        return { Renderer::Cairo, "cairo, as OpenGL draws in software here (" + device + ")" };
    if (facts.accelerated == true)
        return { Renderer::GtkDefault, "GTK's default, as OpenGL draws on a GPU (" + device + ")" };
    // Reached only with acceleration unknown and no software name. gpuDevice stays true unless
    // probe() found no render node.
    if (!facts.gpuDevice)
        return { Renderer::Cairo, "cairo, as there is no GPU device here (" + device + ")" };
    return { Renderer::GtkDefault, "GTK's default, as there is a GPU device here (" + device + ")" };
}

GraphicsFacts RendererChoice::probe(GdkDisplay* display)
{
    GraphicsFacts facts;
    if (char const* user = g_getenv("GSK_RENDERER"))
        facts.userRenderer = user;
    if (!facts.userRenderer.empty() || !display)
        return facts;
    // X11 displays set OpenGL up as they open (to pick the windows' visual); this only looks.
    GError* error = nullptr;
    facts.openGL = gdk_display_prepare_gl(display, &error);
    g_clear_error(&error);
    if (!facts.openGL)
        return facts;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        int major = 0, minor = 0;
        Display* x = gdk_x11_display_get_xdisplay(display);
        int const screen = DefaultScreen(x);
        // GLX is asked only when GDK got a GLX version and Mesa's renderer query exists; the first
        // renderer of the default screen is the one asked.
        if (gdk_x11_display_get_glx_version(display, &major, &minor) && epoxy_has_glx_extension(x, screen, "GLX_MESA_query_renderer")) {
            unsigned accelerated = 0;
            if (glXQueryRendererIntegerMESA(x, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated))
                facts.accelerated = accelerated != 0;
            if (char const* device = glXQueryRendererStringMESA(x, screen, 0, GLX_RENDERER_DEVICE_ID_MESA))
                facts.device = device;
        } else {
            probeEgl(gdk_x11_display_get_egl_display(display), facts);
        }
    }
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display))
        probeEgl(gdk_wayland_display_get_egl_display(display), facts);
#endif
    // Only reached with working OpenGL; on the early returns gpuDevice keeps its default of true.
    facts.gpuDevice = anyRenderNode();
    return facts;
}

namespace {
bool s_setTheVariable = false;
}

RendererChoice RendererChoice::apply(GdkDisplay* display)
{
    RendererChoice choice = decide(probe(display));
    use(choice);
    return choice;
}

void RendererChoice::use(RendererChoice const& choice)
{
    if (choice.renderer == Renderer::Cairo) {
        // Overwrites any value. Through apply(), a cairo choice comes only when GSK_RENDERER was
        // unset or empty.
        g_setenv("GSK_RENDERER", "cairo", true);
        s_setTheVariable = true;
    }
    core::Log::debug("Renderer: " + choice.reason);
}

char const* RendererChoice::variableSetForThisProcess()
{
    return s_setTheVariable ? "GSK_RENDERER" : nullptr;
}

} // namespace shell
