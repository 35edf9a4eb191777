// zorbel-demo: the platform layer in a real window, without the app: coloured views, drawn pictures,
// a label, a turning star and a box to drag with the mouse or a finger. F11: full screen; arrow keys
// tilt; T shows the tilt control. Options: --fullscreen, --tilt-control.

#include "demo/DemoDelegate.h"

#include "shell/Shell.h"

#include "core/Context.h"

int main(int argc, char** argv)
{
    core::Context context; // the shared services; they go after the shell
    shell::ShellOptions defaults;
    defaults.applicationId = "org.zorbel.Demo";
    defaults.title = "Zorbel demo";
    shell::Shell shell(shell::Shell::optionsFromArguments(argc, argv, defaults), [] { return std::make_shared<demo::DemoDelegate>(); });
    return shell.run();
}
