// The play scene: construction, the scene build, the state machine, the instructions overlay and the
// game-over menu. Not built yet: the scene loads its interface file and stays in its first state.

#include "ZorbelViewController.h"

namespace {
bool g_instructionsShown = false;
}

std::shared_ptr<ZorbelViewController> ZorbelViewController::make()
{
    auto scene = std::make_shared<ZorbelViewController>(Token {});
    scene->initialize();
    return scene;
}

ZorbelViewController::ZorbelViewController(Token) {}

ZorbelViewController::~ZorbelViewController() { tearDown(); }

bool ZorbelViewController::instructionsShown() { return g_instructionsShown; }
void ZorbelViewController::resetInstructionsShownForTesting() { g_instructionsShown = false; }

void ZorbelViewController::setCurrentGameState(GameState state) { m_currentGameState = state; }
bool ZorbelViewController::willShowSpeachBubble() const { return true; }
void ZorbelViewController::homeButtonPressed() { dismissViewController(true); }
void ZorbelViewController::restartButtonPressed() {}
void ZorbelViewController::tearDown() { m_tornDown = true; }
void ZorbelViewController::viewDidLoad() { ViewController::viewDidLoad(); }
void ZorbelViewController::viewWillAppear(bool animated) { ViewController::viewWillAppear(animated); }
void ZorbelViewController::viewDidAppear(bool animated) { ViewController::viewDidAppear(animated); }
void ZorbelViewController::viewWillDisappear(bool animated) { ViewController::viewWillDisappear(animated); }
void ZorbelViewController::viewDidDisappear(bool animated) { ViewController::viewDidDisappear(animated); }
bool ZorbelViewController::setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) { return ViewController::setOutlet(name, object); }
ui::InterfaceConnectable::ActionHandler ZorbelViewController::actionNamed(std::string const& name) { return ViewController::actionNamed(name); }
void ZorbelViewController::accessoryMenuDidAppear(std::shared_ptr<AccessoryMenu> const&) {}
void ZorbelViewController::accessoryMenuDidDisappear(std::shared_ptr<AccessoryMenu> const&) {}
void ZorbelViewController::initialize() {}
void ZorbelViewController::backgroundSetup() {}
void ZorbelViewController::updateGameState() {}
void ZorbelViewController::setTableClothHidden(bool, bool) {}
void ZorbelViewController::showGameOverMenu() {}
void ZorbelViewController::showInstructionsView() {}
void ZorbelViewController::instructionsViewTapped() {}
void ZorbelViewController::instructionsFadeOutAnimationDidStop(bool) {}
std::string ZorbelViewController::StateNumber::className() const { return "GameState(" + std::to_string(int(m_state)) + ")"; }
