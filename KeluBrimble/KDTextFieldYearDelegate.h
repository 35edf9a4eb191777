#pragma once
// KDTextFieldYearDelegate: the year field's input filter. An edit goes in only when the text it would
// make holds nothing but decimal digits and at most four characters (counted in UTF-16 units, as the
// field's ranges would be): typing a letter, pasting text or a fifth digit changes nothing, and
// deleting is always allowed. Made and kept by its field; stateless. Main thread only.

#include "ui/TextField.h"

#include <string>
#include <string_view>

class KDTextFieldYearDelegate final : public ui::TextFieldDelegate {
public:
    static constexpr std::size_t kMaximumLength = 4;

    // `text` with every character that is not a decimal digit (in the Unicode sense) taken out.
    static std::string validCharactersForString(std::string_view text);

    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range, std::string const& replacement) override;
};
