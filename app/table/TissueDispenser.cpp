#include "table/TissueDispenser.h"

TissueDispenser::TissueDispenser(std::shared_ptr<ui::Image const> image) : ImageView(std::move(image))
{
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(true);
}

bool TissueDispenser::setOutlet(std::string const& name, std::shared_ptr<core::Object> const& object)
{
    if (name == "panningView")
        return assign(m_panningView, object);
    return InterfaceConnectable::setOutlet(name, object);
}
