// The gate's card: its metrics on a phone and doubled on a tablet, its texts and fonts from the kit
// bundle, the frame rule for the orientation, and the instruction laid out with its keywords in green.

#include "GateTestSupport.h"

#include "KeluBrimble/KDTextFieldYear.h"

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"

#include <gtest/gtest.h>

using gatetest::GateTest;
using ui::Rect;

namespace {

// Collects the direct subviews of type T in subview order; deeper views are not searched.
template<typename T>
std::vector<std::shared_ptr<T>> subviewsOf(ui::View const& view)
{
    std::vector<std::shared_ptr<T>> found;
    for (auto const& child : view.subviews()) {
        if (auto typed = std::dynamic_pointer_cast<T>(child))
            found.push_back(typed);
    }
    return found;
}

// The texts of a laid-out line's labels, with "*" after each green one.
std::string runsOf(ui::View const& line)
{
    std::string text;
    for (auto const& label : subviewsOf<ui::Label>(line)) {
        // The separator goes only between labels, so "year*| |of*" reads as green "year", a plain
        // space, then green "of".
        if (!text.empty())
            text += "|";
        text += label->text();
        // A keyword run is recognised only by its colour.
        if (label->textColor() == KDParentalLock::green())
            text += "*";
    }
    return text;
}

// The instruction's line views: the plain views that the body holds besides its two rows.
std::vector<std::shared_ptr<ui::View>> instructionLines(KDParentalLock const& gate)
{
    std::vector<std::shared_ptr<ui::View>> lines;
    // This relies on the body holding exactly the two rows plus the instruction lines, in layout
    // order.
    for (auto const& child : gate.body()->subviews()) {
        if (child != gate.yearView() && child != gate.disclaimerView())
            lines.push_back(child);
    }
    return lines;
}

} // namespace

// One screen per instantiation; every phone metric is multiplied by factor, which is 1 on the
// phone and 2 on the tablet.
struct CardCase {
    char const* name;
    core::ScreenSize screen;
    double factor;
};

class GateCard : public GateTest, public testing::WithParamInterface<CardCase> { };

TEST_P(GateCard, MetricsArePhoneValuesDoubledOnATabletAndTheCardIsCentred)
{
    useScreen(GetParam().screen);
    double const f = GetParam().factor;
    showGate();
    // The gate view covers the whole screen.
    EXPECT_EQ(gate->frame(), (Rect { 0, 0, GetParam().screen.width, GetParam().screen.height }));

    auto const& card = *gate->container();
    double const header = gate->header()->frame().size.height;
    double const footer = gate->footer()->frame().size.height;
    EXPECT_GT(header, 0) << "the header tile's height";
    // On the tablet, 276 x 2 gives a 552-point card; its height is the header's and footer's own
    // heights plus the body, 180 on a phone and 360 on a tablet.
    EXPECT_EQ(card.frame().size.width, 276 * f);
    EXPECT_EQ(card.frame().size.height, header + 180 * f + footer);
    // Centring: twice the origin plus the width is the gate width, for example (375 - 276) / 2 =
    // 49.5 on the phone.
    EXPECT_DOUBLE_EQ(card.frame().origin.x * 2 + card.frame().size.width, gate->frame().size.width);
    EXPECT_DOUBLE_EQ(card.frame().origin.y * 2 + card.frame().size.height, gate->frame().size.height);
    EXPECT_EQ(gate->body()->frame(), (Rect { 0, header, 276 * f, 180 * f }));
    EXPECT_EQ(gate->footer()->frame().origin.y, header + 180 * f);

    EXPECT_EQ(gate->yearView()->frame(), (Rect { 0, 60 * f, 276 * f, 52 * f }));
    EXPECT_EQ(gate->yearTextView()->frame(), (Rect { 72 * f, 4 * f, 188 * f, 44 * f }));
    EXPECT_EQ(gate->yearTextView()->contentPadding(), (ui::Size { 14 * f, 1 * f }));
    // On the tablet the rect starts at (28, 2) and stays 376 x 88.
    EXPECT_EQ(gate->yearTextView()->textRectForBounds({ 0, 0, 188 * f, 44 * f }), (Rect { 14 * f, 1 * f, 188 * f, 44 * f })) << "moved, not shrunk";
    // at(0) throws if the row holds no label, which gtest reports as a failure.
    auto yearLabel = subviewsOf<ui::Label>(*gate->yearView()).at(0);
    EXPECT_EQ(yearLabel->frame(), (Rect { 0, 1 * f, 60 * f, 52 * f }));
    EXPECT_EQ(yearLabel->textAlignment(), ui::TextAlignment::Right);

    EXPECT_EQ(gate->disclaimerView()->frame(), (Rect { 0, 112 * f, 276 * f, 68 * f }));
    auto button = enterButton();
    ASSERT_NE(button, nullptr);
    // The button ends at 177 + 83 = 260, which leaves 16 points to the card's right edge, the same
    // as the privacy label's left inset.
    EXPECT_EQ(button->frame(), (Rect { 177 * f, 8 * f, 83 * f, 44 * f }));
    // Half the 44-point height on the phone.
    EXPECT_EQ(button->layer().cornerRadius(), 22 * f) << "a pill";
    EXPECT_EQ(button->backgroundColor(), KDParentalLock::green());
    EXPECT_NE(button->image(ui::ControlState::Normal), nullptr) << "the arrow";
    auto privacy = subviewsOf<ui::Label>(*gate->disclaimerView()).at(0);
    EXPECT_EQ(privacy->frame(), (Rect { 16 * f, 8 * f, 145 * f, 44 * f }));
    EXPECT_EQ(privacy->numberOfLines(), 4);
    EXPECT_EQ(privacy->font().pointSize, 11 * f);

    // The close mark: as far from the header's right edge as from its top.
    auto mark = subviewsOf<ui::ImageView>(*gate->header()).at(0);
    ASSERT_NE(mark->image(), nullptr);
    // The right margin equals the top margin, and the mark is centred vertically in the header.
    EXPECT_DOUBLE_EQ(276 * f - mark->frame().origin.x - mark->frame().size.width, mark->frame().origin.y);
    EXPECT_DOUBLE_EQ(mark->frame().origin.y * 2 + mark->frame().size.height, header);
    auto greeting = subviewsOf<ui::Label>(*gate->header()).at(0);
    EXPECT_DOUBLE_EQ(greeting->frame().origin.x * 2 + greeting->frame().size.width, 276 * f) << "centred";
    // The greeting is centred vertically using its point size: y = (header - 20f) / 2.
    EXPECT_EQ(greeting->frame().origin.y, (header - 20 * f) / 2);
    EXPECT_EQ(greeting->font().pointSize, 20 * f);
    EXPECT_EQ(greeting->textColor(), ui::Color::whiteColor());
}

// The name field makes the test names end in /Phone and /Tablet.
INSTANTIATE_TEST_SUITE_P(Screens, GateCard,
    testing::Values(CardCase { "Phone", { 375, 667 }, 1 }, CardCase { "Tablet", { 768, 1024 }, 2 }),
    [](testing::TestParamInfo<CardCase> const& info) { return std::string(info.param.name); });

TEST_F(GateTest, TextsComeFromTheStringsTableInTheKitsRoundedFonts)
{
    showGate();
    EXPECT_EQ(gate->yearTextView()->placeholder(), "YYYY");
    EXPECT_EQ(gate->yearTextView()->placeholderTextColor(), KDParentalLock::lightGrey());
    EXPECT_EQ(gate->yearTextView()->textColor(), KDParentalLock::slate());
    EXPECT_EQ(gate->yearTextView()->keyboardType(), ui::KeyboardType::NumberPad);
    EXPECT_EQ(subviewsOf<ui::Label>(*gate->header()).at(0)->text(), "Hi there!");
    EXPECT_EQ(subviewsOf<ui::Label>(*gate->yearView()).at(0)->text(), "Year");
    EXPECT_EQ(subviewsOf<ui::Label>(*gate->disclaimerView()).at(0)->text(), "This information is not stored and is only used for age verification.");
    EXPECT_EQ(gate->yearView()->backgroundColor(), KDParentalLock::offWhite());
    // The backdrop is the gate's first subview, so everything else is drawn above it.
    EXPECT_EQ(gate->subviews().at(0)->backgroundColor(), ui::Color::white(0, 0.7)) << "the dimmed backdrop";

    // The kit's font names draw with the rounded faces shipped in the kit bundle.
    EXPECT_EQ(gate->instructionFont(), (ui::Font { KDParentalLock::kBlackFontName, 32 }));
    EXPECT_EQ(gate->lightFont(), (ui::Font { KDParentalLock::kLightFontName, 32 }));
    EXPECT_EQ(gate->instructionFont().pangoDescription(), "Comfortaa, Bold");
    EXPECT_EQ(gate->lightFont().pangoDescription(), "Comfortaa, Light");
    // The year field uses the light font at the same name and size.
    EXPECT_EQ(gate->yearTextView()->font(), gate->lightFont());
}

TEST_F(GateTest, TheEnglishInstructionIsTwoCentredLinesWithTheKeywordsInGreen)
{
    // A phone screen, so factor 1 applies and the card is 276 points wide, as used below.
    useScreen({ 375, 667 });
    showGate();
    auto lines = instructionLines(*gate);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(runsOf(*lines[0]), "Please enter your");
    // Green keywords and the plain spaces between them are separate labels, and the full stop is a
    // plain run of its own at the end.
    EXPECT_EQ(runsOf(*lines[1]), "year*| |of*| |birth*| to continue|.");
    for (auto const& label : subviewsOf<ui::Label>(*lines[1])) {
        if (label->textColor() != KDParentalLock::green()) {
            EXPECT_EQ(label->textColor(), ui::Color::black()) << label->text();
        }
    }
    // The first line is 16 points down and 16 high, and the second starts at 34, leaving a 2-point
    // gap.
    EXPECT_EQ(lines[0]->frame().origin.y, 16);
    EXPECT_EQ(lines[0]->frame().size.height, 16) << "as high as the point size";
    EXPECT_EQ(lines[1]->frame().origin.y, 34);
    for (auto const& line : lines)
        EXPECT_DOUBLE_EQ(line->frame().origin.x * 2 + line->frame().size.width, 276);
    // The runs sit side by side.
    auto runs = subviewsOf<ui::Label>(*lines[1]);
    // Each run starts where the previous one ends, and the line is as wide as the last run's right
    // edge, so the runs are packed from x = 0.
    for (std::size_t i = 1; i < runs.size(); ++i)
        EXPECT_DOUBLE_EQ(runs[i]->frame().origin.x, runs[i - 1]->frame().origin.x + runs[i - 1]->frame().size.width);
    EXPECT_DOUBLE_EQ(lines[1]->frame().size.width, runs.back()->frame().origin.x + runs.back()->frame().size.width);
}

TEST(GateInstruction, RunsGatherPlainWordsAndSetEachKeywordApart)
{
    // Matching is by exact word; the text between keywords, spaces included, stays one plain run,
    // so "your year" gives "your " and then "year".
    std::vector<std::string> const keywords { "year", "of", "birth" };
    struct Case {
        char const* line;
        std::vector<std::string> runs;
    } const cases[] = {
        { "Please enter your", { "Please enter your" } },
        { "year of birth to continue", { "year", " ", "of", " ", "birth", " to continue" } },
        { "your year", { "your ", "year" } },
        { "birth year of the user", { "birth", " ", "year", " ", "of", " the user" } },
        { "Year of Birth", { "Year ", "of", " Birth" } }, // case counts
        { "", {} },
    };
    // Empty input gives no runs at all, not one empty run.
    for (auto const& c : cases)
        EXPECT_EQ(KDParentalLock::getPartsOfString(c.line, keywords), c.runs) << c.line;
}

TEST_F(GateTest, ATranslationKeepsItsKeywordsGreenWhereverTheyStandAndEndsWithOneFullStop)
{
    struct Case {
        char const* instruction;
        char const* keywords;
        std::vector<std::string> lines;
    } const cases[] = {
        { "Bitte gib dein\nGeburtsjahr ein. Danke.", "Geburtsjahr", { "Bitte gib dein", "Geburtsjahr*| ein Danke|." } },
        { "Entrez votre année\nde naissance.", "naissance année", { "Entrez votre |année*", "de |naissance*|." } },
        // Decided for texts the two-line rule cannot take: no line break is one line, empty is one line.
        { "Please enter your year of birth.", "year of birth", { "Please enter your |year*| |of*| |birth*|." } },
        { "", "year", { "" } },
        { "one\ntwo\nthree", "", { "one", "two|." } },
    };
    // In German the inner full stop is dropped and one full stop ends the last line; in French the
    // keywords turn green whatever their order in the list. With three lines, the first two are
    // kept, and an empty keyword list leaves every run plain.
    for (auto const& c : cases) {
        // A fresh gate for each case; layOutInstruction is called directly, without showing the
        // gate.
        auto lock = KDParentalLock::view();
        lock->layOutInstruction(c.instruction, c.keywords);
        auto lines = instructionLines(*lock);
        std::vector<std::string> texts;
        for (auto const& line : lines)
            texts.push_back(runsOf(*line));
        EXPECT_EQ(texts, c.lines) << c.instruction;
    }
}

TEST_F(GateTest, TheGateCoversTheScreenInTheStatusBarsOrientation)
{
    useScreen({ 375, 667 });
    // The frame follows the orientation when the gate is made: landscape swaps width and height,
    // and upside down keeps the portrait size.
    EXPECT_EQ(KDParentalLock::view()->frame(), (Rect { 0, 0, 375, 667 }));
    core::Device::current().setOrientation(core::Orientation::LandscapeLeft);
    EXPECT_EQ(KDParentalLock::view()->frame(), (Rect { 0, 0, 667, 375 }));
    core::Device::current().setOrientation(core::Orientation::PortraitUpsideDown);
    EXPECT_EQ(KDParentalLock::view()->frame(), (Rect { 0, 0, 375, 667 }));
}

TEST(GateYearField, TextMovesTheOtherWayForRightToLeftLanguages)
{
    // With a right-to-left first language the padding is negated to (-14, -1); the test expects
    // the rect's x at 14 and its y at -1.
    core::Device::current().setPreferredLanguages({ "ar-EG", "en" });
    auto field = KDTextFieldYear::make({ 0, 0, 188, 44 });
    // The phone idiom keeps the factor at 1, so the padding stays 14 x 1 despite the 2x scale.
    core::Device::current().setScreen({ 375, 667 }, 2, core::Idiom::Phone);
    field->setContentPadding(KDParentalLock::textViewContentPadding());
    EXPECT_EQ(field->contentPadding(), (ui::Size { -14, -1 }));
    EXPECT_EQ(field->textRectForBounds({ 0, 0, 188, 44 }), (Rect { 14, -1, 188, 44 }));
}
