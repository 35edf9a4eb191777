#pragma once
// assetgen scene art: the play scene's wooden floor and table top, shared by the scene's pictures and
// the intro movie, so that the movie opens on the very table the child then plays at. Both draw in a
// 768 x 1024 point canvas (the portrait screen) scaled to the painter's size.

namespace assetgen {

class Painter;

inline constexpr double kSceneWidth = 768;
inline constexpr double kSceneHeight = 1024;
// The phone's screen, for the few pictures drawn for its own shape rather than scaled down.
inline constexpr double kPhoneScreenWidth = 375;
inline constexpr double kPhoneScreenHeight = 667;

// Warm wooden floor boards filling the whole picture.
void drawSceneFloor(Painter& painter);
// The table top seen from above, filling most of the screen, with its shadow on the floor.
void drawSceneTable(Painter& painter);

} // namespace assetgen
