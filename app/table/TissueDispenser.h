#pragma once
// TissueDispenser: the box of tissues on the play scene's table, an image view made by the scene's
// interface file (its picture and frame come from there). It takes touches; pulling tissues out of
// it and wiping spills come with the tissues themselves. panningView is the view a pulled tissue
// travels in (the scene's view), held weakly because that view holds the dispenser. Main thread only.

#include "ui/ImageView.h"
#include "ui/InterfaceConnectable.h"

#include <memory>

class TissueDispenser : public ui::ImageView, public ui::InterfaceConnectable {
public:
    explicit TissueDispenser(std::shared_ptr<ui::Image const> image = nullptr);
    static std::shared_ptr<TissueDispenser> make(std::shared_ptr<ui::Image const> image = nullptr)
    {
        return std::make_shared<TissueDispenser>(std::move(image));
    }

    std::shared_ptr<ui::View> panningView() const { return m_panningView.lock(); }
    void setPanningView(std::weak_ptr<ui::View> view) { m_panningView = std::move(view); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // The interface file's outlet "panningView".
    bool setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object) override;

private:
    std::weak_ptr<ui::View> m_panningView;
    bool m_enabled = true;
};
