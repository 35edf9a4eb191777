#pragma once
// Forward declarations of the ui library's classes, for headers that only pass them around.

namespace ui {

class Animation;
class AnimationCompletion;
class AnimationDelegate;
class AnimationGroup;
class Animator;
class BasicAnimation;
class Button;
class CairoRenderer;
class Event;
class GestureRecognizer;
class Image;
class ImageView;
class KeyframeAnimation;
class Label;
class Layer;
class RenderTree;
class Responder;
class TextLayout;
class Touch;
class Transaction;
class View;

struct AffineTransform;
struct Color;
struct EdgeInsets;
struct Font;
struct LayerState;
struct Point;
struct Rect;
struct RenderNode;
struct Size;

} // namespace ui
