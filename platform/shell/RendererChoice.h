#pragma once
// shell::RendererChoice: which of GSK's renderers draws the window. Where OpenGL draws in software
// (Mesa's llvmpipe or softpipe, a machine without a GPU device), GSK's GL renderer keeps several
// cores busy redrawing the window at every frame, where its cairo renderer, with the still layers,
// draws the same quiet scene for a fraction of one; with a GPU, GTK's default stays. A renderer the
// user names (GSK_RENDERER) is always kept.
//
// decide() is the rule, on what the display tells of its OpenGL; apply() asks the display (what it
// set up when it opened: no context is made) and applies the choice through GSK_RENDERER, which GSK
// reads when it makes the first renderer: it must run before the first window is realised. Main
// thread.

#include <optional>
#include <string>

typedef struct _GdkDisplay GdkDisplay;

namespace shell {

// What the display tells of its OpenGL.
struct GraphicsFacts {
    std::string userRenderer; // GSK_RENDERER as the user set it; empty when unset
    bool openGL = false; // the display has OpenGL at all
    std::optional<bool> accelerated; // whether the driver draws on a GPU, where the driver says
    std::string device; // the driver's name of what draws ("llvmpipe (LLVM 15.0.6, 256 bits)"), where known
    bool gpuDevice = true; // a GPU's render node exists (/dev/dri/renderD*)
};

struct RendererChoice {
    enum class Renderer {
        User, // the one GSK_RENDERER names
        GtkDefault, // GTK's own choice (GL where it works, cairo where it does not)
        Cairo, // GSK's cairo renderer
    };
    Renderer renderer = Renderer::GtkDefault;
    std::string reason; // why, for the log

    static RendererChoice decide(GraphicsFacts const& facts);
    // The facts of `display` (opened, no window realised yet).
    static GraphicsFacts probe(GdkDisplay* display);
    // Probes `display`, decides and uses the choice (below); answers it.
    static RendererChoice apply(GdkDisplay* display);
    // Sets GSK_RENDERER for a choice of cairo and logs the choice (a debug line).
    static void use(RendererChoice const& choice);
    // The variable use() set for this process, when it set one: the app's answer to this machine's
    // drawing, which a program the app launches must not inherit (a user's own GSK_RENDERER it does).
    static char const* variableSetForThisProcess();
};

} // namespace shell
