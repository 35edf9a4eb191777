/*
 * Checks RendererChoice::decide, which turns facts about the machine's graphics into a renderer
 * and a reason for the log. A user's choice wins outright, Cairo is chosen where OpenGL would draw
 * in software, and otherwise GTK keeps its default, including when OpenGL is missing.
 */
#include "shell/RendererChoice.h"

#include <gtest/gtest.h>

namespace {

using Renderer = shell::RendererChoice::Renderer;

} // namespace

TEST(RendererChoice, CairoWhereOpenGLDrawsInSoftwareUnlessTheUserChose)
{
    // Judging by the cases, the facts are the user's chosen renderer (empty for none), whether
    // OpenGL is there, what the driver says about hardware drawing (nullopt when silent), the
    // renderer's name, and whether there is a GPU render node.
    struct Case {
        char const* what;
        shell::GraphicsFacts facts;
        Renderer expected;
    } const cases[] = {
        { "llvmpipe, as the driver says", { "", true, false, "llvmpipe (LLVM 15.0.6, 256 bits)", false }, Renderer::Cairo },
        { "a software EGL device beside a GPU's render node", { "", true, false, "a software EGL device", true }, Renderer::Cairo },
        { "softpipe named, the driver silent", { "", true, std::nullopt, "Gallium 0.4 on softpipe", true }, Renderer::Cairo },
        { "no GPU device, the driver silent", { "", true, std::nullopt, "", false }, Renderer::Cairo },
        { "a GPU, as the driver says", { "", true, true, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", true }, Renderer::GtkDefault },
        { "a GPU without a render node (a driver of its own)", { "", true, true, "NVIDIA GeForce", false }, Renderer::GtkDefault },
        { "a GPU's render node, the driver silent", { "", true, std::nullopt, "", true }, Renderer::GtkDefault },
        { "no OpenGL: GTK falls back itself", { "", false, std::nullopt, "", false }, Renderer::GtkDefault },
        { "the user's GL on llvmpipe", { "gl", true, false, "llvmpipe", false }, Renderer::User },
        { "the user's cairo on a GPU", { "cairo", true, true, "Intel(R) UHD Graphics", true }, Renderer::User },
    };
    for (auto const& c : cases) {
        auto const choice = shell::RendererChoice::decide(c.facts);
        // On a failure the message names the case and the reason that decide gave.
        EXPECT_EQ(choice.renderer, c.expected) << c.what << ": " << choice.reason;
        EXPECT_FALSE(choice.reason.empty()) << c.what;
    }
    // The log line says what drew in software.
    EXPECT_NE(shell::RendererChoice::decide({ "", true, false, "llvmpipe (LLVM 15.0.6, 256 bits)", false }).reason.find("llvmpipe"), std::string::npos);
}
