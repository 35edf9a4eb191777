#pragma once
// ui::Badge<T>: a passkey. A public method that takes Badge<View> can only be called by View, which is
// the only class able to make one; the hook stays out of the app's reach without a web of friends.

namespace ui {

template<class T>
class Badge {
    friend T;
    Badge() = default;
};

} // namespace ui
