#pragma once
// ui::InterfaceConnectable: what an object made from an interface file can be told by the loader
// (see InterfaceLoader.h). A class mixes it in and overrides the parts it has: outlets (other objects
// of the file, the owner included, "delegate" among them), actions (named handlers a button of the
// file calls), custom properties, and a last call once everything of the file is connected.
// Overrides answer whether they knew the name and hand unknown names to their base class.

#include "core/Object.h"
#include "core/Value.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

class InterfaceConnectable {
public:
    using ActionHandler = std::function<void(core::Object& sender)>;

    virtual ~InterfaceConnectable() = default;

    virtual bool setOutlet(std::string const&, std::shared_ptr<core::Object> const&) { return false; }
    // The handler of the action `name` ("playGame"), or null when there is none.
    virtual ActionHandler actionNamed(std::string const&) { return nullptr; }
    virtual bool setInterfaceProperty(std::string const&, core::Value const&) { return false; }
    // Every object of the file is built and connected.
    virtual void awakeFromInterface() {}

protected:
    // For setOutlet() overrides: stores `object` in `slot` when it is a T (or null).
    template<class T>
    static bool assign(std::shared_ptr<T>& slot, std::shared_ptr<core::Object> const& object)
    {
        slot = std::dynamic_pointer_cast<T>(object);
        return true;
    }
    template<class T>
    static bool assign(std::weak_ptr<T>& slot, std::shared_ptr<core::Object> const& object)
    {
        slot = std::dynamic_pointer_cast<T>(object);
        return true;
    }
};

} // namespace ui
