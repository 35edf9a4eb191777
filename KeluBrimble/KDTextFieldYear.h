#pragma once
// KDTextFieldYear: the gate's year field, a number-pad text field that takes at most four digits (its
// own KDTextFieldYearDelegate, made with it and kept for its lifetime, filters every edit). Its text
// is drawn moved, not shrunk, by contentPadding: down by the height and sideways by the width - to the
// right, or to the left for a user whose first preferred language is written right to left. The
// placeholder is drawn in placeholderTextColor, the field's text colour until it is set. Main thread
// only.

#include "ui/TextField.h"

#include <memory>
#include <optional>
#include <string_view>

class KDTextFieldYearDelegate;

class KDTextFieldYear final : public ui::TextField {
public:
    enum class LanguageDirection { LeftToRight, RightToLeft };

    explicit KDTextFieldYear(ui::Rect frame);
    static std::shared_ptr<KDTextFieldYear> make(ui::Rect frame);

    // The typed year, or nothing while the field is empty. Text that is not a year reads as year 0.
    std::optional<int> yearDate() const;
    // The year a text holds: nothing for an empty text; 0 for one that is not a plain number of at
    // most nine decimal digits (so it never passes an age check, and nothing can overflow).
    static std::optional<int> dateWithYearFromString(std::string_view text);
    // The writing direction of the device's first preferred language.
    static LanguageDirection preferredLanguageDirection();

    ui::Color placeholderTextColor() const { return placeholderColor(); }
    void setPlaceholderTextColor(ui::Color color) { setPlaceholderColor(color); }
    std::shared_ptr<KDTextFieldYearDelegate> const& textFieldDelegate() const { return m_textFieldDelegate; }
    ui::Size contentPadding() const { return m_contentPadding; }
    void setContentPadding(ui::Size padding);

    ui::Rect textRectForBounds(ui::Rect bounds) const override;
    ui::Rect editingRectForBounds(ui::Rect bounds) const override;

private:
    std::shared_ptr<KDTextFieldYearDelegate> m_textFieldDelegate;
    ui::Size m_contentPadding;
};
