#pragma once
// TissuePanGestureRecognizer: the one-finger pan that carries a tissue out of the dispenser. It owns
// the tissue it carries (none when the dispenser was empty at its start) until the dispenser lets it
// go. Main thread only.

#include "table/Tissue.h"

#include "ui/PanGestureRecognizer.h"

#include <memory>

class TissuePanGestureRecognizer : public ui::PanGestureRecognizer {
public:
    static std::shared_ptr<TissuePanGestureRecognizer> make() { return std::make_shared<TissuePanGestureRecognizer>(); }

    std::shared_ptr<Tissue> const& tissue() const { return m_tissue; }
    void setTissue(std::shared_ptr<Tissue> tissue) { m_tissue = std::move(tissue); }

private:
    std::shared_ptr<Tissue> m_tissue;
};
