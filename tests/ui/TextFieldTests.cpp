// The text field draws its own text: the placeholder in its colour while empty, the text otherwise,
// inside the overridable text rectangle.

#include "UiTestSupport.h"

#include "ui/RenderTree.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

namespace {

// Insets the text rectangle by 20 points at each side, so the test can tell that drawing follows
// this override rather than the full bounds.
class InsetField : public ui::TextField {
public:
    using TextField::TextField;
    ui::Rect textRectForBounds(ui::Rect bounds) const override { return bounds.insetBy(20, 0); }
};

TEST(TextFieldDrawing, PlaceholderWhileEmptyThenTheTextInsideTheTextRectangle)
{
    auto field = std::make_shared<InsetField>(ui::Rect { 0, 0, 200, 40 });
    field->setPlaceholder("YYYY");
    field->setPlaceholderColor(ui::Color::rgba(0.75, 0.77, 0.77));
    field->setTextColor(ui::Color::rgba(0.23, 0.29, 0.31));
    ui::RenderNode node;
    field->fillRenderNode(node, {});
    ASSERT_TRUE(node.text);
    EXPECT_EQ(node.text->text(), "YYYY");
    EXPECT_EQ(node.text->style().color, field->placeholderColor());
    // The 200-wide bounds inset by 20 on each side give an origin x of 20 and a width of 200 − 2 ×
    // 20 = 160.
    EXPECT_DOUBLE_EQ(node.textOrigin.x, 20);
    EXPECT_DOUBLE_EQ(node.text->style().width, 160);

    field->setText("1984");
    ui::RenderNode typed;
    // A fresh node is filled after the text is set, so the placeholder and its colour must give
    // way to the text in the text colour.
    field->fillRenderNode(typed, {});
    ASSERT_TRUE(typed.text);
    EXPECT_EQ(typed.text->text(), "1984");
    EXPECT_EQ(typed.text->style().color, field->textColor());
}

TEST(TextFieldEditing, ANumberPadKeepsDigitsOnly)
{
    auto field = ui::TextField::make();
    field->setKeyboardType(ui::KeyboardType::NumberPad);
    // The number pad drops every non-digit, letters, spaces and hyphens alike, so "1a2 3-" keeps
    // "123", and an insert of only non-digits changes nothing.
    field->insertText("1a2 3-");
    EXPECT_EQ(field->text(), "123");
    field->insertText("x");
    EXPECT_EQ(field->text(), "123");
    field->deleteBackward();
    field->deleteBackward();
    field->deleteBackward();
    // The fourth delete on empty text is expected to leave it empty rather than fail.
    field->deleteBackward();
    EXPECT_EQ(field->text(), "");
}

} // namespace
