#pragma once
// core::Object: the root of every platform and app object that is shared by pointer (views, view
// controllers, players, services). Objects are always owned by std::shared_ptr; a method that calls out
// (delegate, action, completion) first takes `auto protector = shared_from_this();` so the object
// outlives its own callback.

#include <memory>
#include <string>

namespace core {

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    // The class name without namespaces, for traces and view dumps.
    virtual std::string className() const;

    // A shared pointer of this object's own type (the object must already be owned by a shared_ptr).
    template<class T>
    std::shared_ptr<T> sharedAs()
    {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    template<class T>
    std::weak_ptr<T> weakAs()
    {
        return sharedAs<T>();
    }

protected:
    Object() = default;
    Object(Object const&) = delete;
    Object& operator=(Object const&) = delete;
};

// Demangled, namespace-free name of a type, "ImageView" for ui::ImageView.
std::string demangledClassName(char const* mangled);

} // namespace core
