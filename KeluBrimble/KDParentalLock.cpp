/*
 * Builds and runs a full-screen year-of-birth gate: a dimmed backdrop with a centred card whose
 * every frame comes from the metric functions below. displayWithCompletion wraps both answers in
 * one-shot closures, lays out the instruction, subscribes to the four keyboard notifications and
 * attaches the gate to the key window. The enter button calls done(), which checks the year and
 * either answers at once or shakes the card first. The keyboard handlers slide the card up and
 * back down and share m_keyboardVisible, m_keyboardOffset and m_keyboardHiddenBlock with the
 * failure path, so an answer can wait until the card has come back down.
 */
#include "KeluBrimble/KDParentalLock.h"

#include "KeluBrimble/KDBundleImage.h"
#include "KeluBrimble/KDTextFieldYear.h"
#include "KeluBrimble/KDUtils.h"

#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/KeyframeAnimation.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/TextLayout.h"
#include "ui/Transaction.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include "core/Device.h"
#include "core/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace {

// Keys into the kit's strings table; when there is no framework bundle, localized() shows the key
// text itself.
constexpr char const* kGreeting = "Hi there!";
constexpr char const* kPlaceholder = "YYYY";
constexpr char const* kYearLabel = "Year";
constexpr char const* kPrivacyNote = "This information is not stored and is only used for age verification.";
constexpr char const* kInstruction = "Please enter your\nyear of birth to continue.";
// Split at spaces, so "year", "of" and "birth" are each a keyword on their own, and every matching
// word in the instruction turns green.
constexpr char const* kKeywords = "year of birth";

// A phone's metric, doubled on a tablet.
double metric(double phone)
{
    // For example, width() gives 276 on a phone and 552 on a tablet.
    return KDParentalLock::isPad() ? phone * 2 : phone;
}

std::string localized(char const* key)
{
    auto bundle = KDUtils::frameworkBundle();
    return bundle ? bundle->localizedString(key, KDParentalLock::kStringsTable) : std::string(key);
}

// Splits at every occurrence of `separator`; empty pieces stay.
std::vector<std::string> split(std::string const& text, char separator)
{
    // For example, "a  b" gives "a", "", "b", and an empty text gives a single empty piece.
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        auto at = text.find(separator, start);
        pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return pieces;
        // A separator as the last character leaves a trailing empty piece: "a\n" gives "a", "".
        start = at + 1;
    }
}

// The match is exact and case-sensitive, so "birth." is not the keyword "birth"; layOutInstruction
// erases full stops first for that reason.
bool contains(std::vector<std::string> const& list, std::string const& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

ui::Size measure(std::string const& text, ui::Font const& font)
{
    ui::TextLayout::Style style;
    style.font = font;
    return ui::TextLayout::make(text, style)->size();
}

// A missing image counts as zero height, so a missing header tile leaves a zero-height header and
// the body starts at the card's top.
double heightOf(std::shared_ptr<ui::Image const> const& image)
{
    return image ? image->size().height : 0;
}

ui::Color patternOr(std::shared_ptr<ui::Image const> const& image, ui::Color fallback)
{
    return image ? ui::Color::patternImage(image) : fallback;
}

} // namespace

// --- Construction ---

std::shared_ptr<KDParentalLock> KDParentalLock::view()
{
    // The screen size may come in either orientation, so the long and short sides are recombined
    // by the current orientation; any orientation other than the two portrait ones gets the
    // landscape frame.
    auto const screen = core::Device::current().screenSize();
    double const longSide = std::max(screen.width, screen.height);
    double const shortSide = std::min(screen.width, screen.height);
    auto const orientation = core::Device::current().orientation();
    bool const portrait = orientation == core::Orientation::Portrait || orientation == core::Orientation::PortraitUpsideDown;
    return make(portrait ? ui::Rect { 0, 0, shortSide, longSide } : ui::Rect { 0, 0, longSide, shortSide });
}

std::shared_ptr<KDParentalLock> KDParentalLock::make(ui::Rect frame)
{
    // buildCard runs only after make_shared because it calls weakAs, which needs the gate to be
    // shared-owned already; the private Token keeps outside code from calling the constructor
    // directly.
    auto gate = std::make_shared<KDParentalLock>(Token {}, frame);
    gate->buildCard(frame);
    return gate;
}

KDParentalLock::KDParentalLock(Token, ui::Rect frame)
    : ui::View(frame)
{
}

KDParentalLock::~KDParentalLock()
{
    m_keyboardObservers.clear();
    m_completionBlock = nullptr;
    m_failureBlock = nullptr;
}

void KDParentalLock::buildCard(ui::Rect frame)
{
    // The fonts must be set before the year field and its label, which use m_lightFont.
    m_lightFont = ui::Font::named(kLightFontName, instructionFontSize());
    m_instructionFont = ui::Font::named(kBlackFontName, instructionFontSize());
    auto const captionFont = ui::Font::named(kBlackFontName, captionFontSize());

    auto backdropView = ui::View::make({ 0, 0, frame.size.width, frame.size.height });
    backdropView->setBackgroundColor(backdrop());

    auto const headerTile = bundleImageNamed("header_tile");
    auto const mainTile = bundleImageNamed("main_tile");
    auto const footerTile = bundleImageNamed("footer_tile");
    auto const closeImage = bundleImageNamed("close_button_parental");

    // Header height comes from the tile image, and the body starts right under it.
    m_header = ui::View::make({ 0, 0, width(), heightOf(headerTile) });
    m_header->setBackgroundColor(patternOr(headerTile, green()));
    m_body = ui::View::make({ 0, heightOf(headerTile), width(), bodyHeight() });
    m_body->setBackgroundColor(patternOr(mainTile, ui::Color::whiteColor()));

    m_yearView = ui::View::make(yearRect());
    m_yearView->setBackgroundColor(offWhite());

    double const fieldWidth = metric(188);
    // On a phone this is x = 276 - 188 - 16 = 72, y = 4, width 188, height 52 - 8 = 44, so the
    // field sits at the row's right edge.
    m_yearTextView = KDTextFieldYear::make({ width() - fieldWidth - contentPadding(), innerContentPadding() * 0.5, fieldWidth,
        m_yearView->frame().size.height - innerContentPadding() });
    m_yearTextView->setPlaceholder(localized(kPlaceholder));
    m_yearTextView->setPlaceholderTextColor(lightGrey());
    m_yearTextView->setFont(m_lightFont);
    m_yearTextView->setTextColor(slate());
    m_yearTextView->setBackgroundColor(ui::Color::whiteColor());
    m_yearTextView->setContentPadding(textViewContentPadding());

    // Both m_yearTextView and m_yearView exist by now, so the label uses their live sizes: 276 -
    // 188 - 16 - 12 = 60 wide on a phone.
    auto yearLabel = ui::Label::make(yearLabelRect());
    yearLabel->setTextAlignment(ui::TextAlignment::Right);
    yearLabel->setText(localized(kYearLabel));
    yearLabel->setTextColor(slate());
    yearLabel->setFont(m_lightFont);

    m_yearView->addSubview(m_yearTextView);
    m_yearView->addSubview(yearLabel);
    m_body->addSubview(m_yearView);

    // m_disclaimerView must exist before buttonRect() and privacyLabelRect(), because
    // buttonHeight() reads its frame.
    m_disclaimerView = ui::View::make(disclaimerRect());

    auto enterButton = ui::Button::make(buttonRect());
    enterButton->setBackgroundColor(green());
    // Half the height gives a pill shape: a radius of 22 for the 44-point phone button.
    enterButton->layer().setCornerRadius(buttonRect().size.height / 2);
    enterButton->setImage(bundleImageNamed("arrow"));
    // The action holds the gate weakly because the gate owns the button through its subviews; a
    // strong capture would keep the gate alive forever.
    auto weak = weakAs<KDParentalLock>();
    enterButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Button&) {
        if (auto self = weak.lock())
            self->done();
    });
    m_disclaimerView->addSubview(enterButton);

    auto privacyLabel = ui::Label::make(privacyLabelRect());
    privacyLabel->setFont(ui::Font::named(kLightFontName, disclaimerFontSize()));
    privacyLabel->setTextColor(lightGrey());
    privacyLabel->setNumberOfLines(4);
    privacyLabel->setText(localized(kPrivacyNote));
    m_disclaimerView->addSubview(privacyLabel);
    m_body->addSubview(m_disclaimerView);

    // The footer overlaps the body by half a point, so no seam shows between them on any scale.
    double const footerHeight = footerTile ? heightOf(footerTile) - 0.5 : 0;
    // Without a footer tile the footer has zero height and the card ends at the body.
    m_footer = ui::View::make({ 0, m_body->frame().origin.y + m_body->frame().size.height, width(), footerHeight });
    m_footer->setBackgroundColor(patternOr(footerTile, green()));

    auto closeMark = ui::ImageView::make(closeImage);
    if (closeImage) {
        ui::Size const mark = closeImage->size();
        double const headerHeight = m_header->frame().size.height;
        // The mark is inset from the header's right edge by the same margin it has above and
        // below: with a 44-point header and a 24-point mark, the margin is 10.
        closeMark->setFrame({ m_header->frame().size.width - mark.width - (headerHeight - mark.height) / 2, (headerHeight - mark.height) / 2, mark.width, mark.height });
    }

    double const cardHeight = m_header->frame().size.height + m_body->frame().size.height + m_footer->frame().size.height;
    // The card is centred in the gate; its height is the header tile plus 180 (body, phone) plus
    // the footer.
    m_container = ui::View::make({ (frame.size.width - width()) / 2, (frame.size.height - cardHeight) / 2, width(), cardHeight });

    std::string const greetingText = localized(kGreeting);
    ui::Size const greetingSize = measure(greetingText, captionFont);
    auto greeting = ui::Label::make({ (m_header->frame().size.width - greetingSize.width) / 2, (m_header->frame().size.height - captionFontSize()) / 2,
        greetingSize.width, greetingSize.height });
    greeting->setFont(captionFont);
    greeting->setTextAlignment(ui::TextAlignment::Center);
    greeting->setTextColor(ui::Color::whiteColor());
    greeting->setText(greetingText);

    // The backdrop is added first so it stays behind the card; the greeting and close mark go on
    // top of the header's tile.
    addSubview(backdropView);
    addSubview(m_container);
    m_container->addSubview(m_header);
    m_container->addSubview(m_body);
    m_container->addSubview(m_footer);
    m_header->addSubview(greeting);
    m_header->addSubview(closeMark);
}

// --- Metrics and colours ---

bool KDParentalLock::isPad()
{
    return core::Device::current().idiom() == core::Idiom::Tablet;
}

// Phone values in points; metric() doubles each one on a tablet.
double KDParentalLock::captionFontSize() { return metric(20); }
double KDParentalLock::instructionFontSize() { return metric(16); }
double KDParentalLock::disclaimerFontSize() { return metric(11); }
double KDParentalLock::contentPadding() { return metric(16); }
double KDParentalLock::innerContentPadding() { return metric(8); }
double KDParentalLock::instructionsHeight() { return metric(60); }
double KDParentalLock::width() { return metric(276); }

ui::Rect KDParentalLock::yearRect()
{
    return { 0, instructionsHeight(), width(), metric(52) };
}

ui::Rect KDParentalLock::disclaimerRect()
{
    // The body stacks three bands: instructions 0–60, year row 60–112 and disclaimer 112–180 on a
    // phone.
    return { 0, instructionsHeight() + yearRect().size.height, width(), metric(68) };
}

double KDParentalLock::bodyHeight()
{
    return instructionsHeight() + yearRect().size.height + disclaimerRect().size.height;
}

double KDParentalLock::buttonHeight() const
{
    // On a phone this is 68 - 16 - 8 = 44, exactly the 44 floor; on a tablet 136 - 32 - 16 = 88,
    // again the floor.
    double const available = (m_disclaimerView ? m_disclaimerView->frame().size.height : disclaimerRect().size.height) - contentPadding() - innerContentPadding();
    return std::max(available, metric(44));
}

ui::Rect KDParentalLock::privacyLabelRect() const
{
    // On a phone: x 16, y 8, width 145, height 44 inside the disclaimer band.
    return { contentPadding(), innerContentPadding(), metric(145), buttonHeight() };
}

ui::Rect KDParentalLock::buttonRect() const
{
    ui::Rect const privacy = privacyLabelRect();
    double const x = privacy.origin.x + privacy.size.width + contentPadding();
    // On a phone x = 16 + 145 + 16 = 177 and width = 276 - 177 - 16 = 83, so the button fills what
    // the privacy note leaves.
    return { x, innerContentPadding(), width() - x - contentPadding(), buttonHeight() };
}

ui::Size KDParentalLock::textViewContentPadding()
{
    ui::Size padding { metric(14), metric(1) };
    // For right-to-left languages both components are negated; how KDTextFieldYear reads the sign
    // is its own concern.
    if (KDTextFieldYear::preferredLanguageDirection() == KDTextFieldYear::LanguageDirection::RightToLeft)
        return { -padding.width, -padding.height };
    return padding;
}

ui::Rect KDParentalLock::yearLabelRect() const
{
    // Before the field or row exists, the same values they will be built with are used (188 and 52
    // on a phone).
    double const fieldWidth = m_yearTextView ? m_yearTextView->frame().size.width : metric(188);
    double const rowHeight = m_yearView ? m_yearView->frame().size.height : yearRect().size.height;
    return { 0, metric(1), width() - fieldWidth - contentPadding() - metric(12), rowHeight };
}

ui::Color KDParentalLock::green() { return ui::Color::rgba(0, 0.725, 0.008); }
ui::Color KDParentalLock::lightGrey() { return ui::Color::rgba(192 / 255.0, 196 / 255.0, 197 / 255.0); }
ui::Color KDParentalLock::slate() { return ui::Color::rgba(58 / 255.0, 73 / 255.0, 80 / 255.0); }
ui::Color KDParentalLock::offWhite() { return ui::Color::rgba(237 / 255.0, 237 / 255.0, 230 / 255.0); }
ui::Color KDParentalLock::backdrop() { return ui::Color::white(0, 0.7); }

// --- Display ---

void KDParentalLock::displayWithCompletion(Block completion, Block failure)
{
    // After prepareForDisplayWithCompletion, both blocks are non-empty wrappers even when the
    // caller passed empty ones, so every later call returns here.
    if (m_completionBlock || m_failureBlock)
        return;
    // Both wrappers share one flag: whichever runs first answers, and neither ever runs again.
    auto answered = std::make_shared<bool>(false);
    auto weak = weakAs<KDParentalLock>();
    auto wrap = [&](Block block) -> Block {
        return [weak, answered, block = std::move(block)] {
            if (*answered)
                return;
            *answered = true;
            // If the gate is already destroyed, only the caller's block runs. Otherwise it is
            // removed first, so the caller never sees it on screen.
            auto self = weak.lock();
            if (self)
                self->removeFromSuperview();
            if (block)
                block();
        };
    };
    // The blocks are stored before the gate is attached, so no touch can reach it without an
    // answer in place. Observers are registered even when attaching fails, and the bool result is
    // not used.
    prepareForDisplayWithCompletion(wrap(std::move(completion)), wrap(std::move(failure)));
    registerForKeyboardNotifications();
    attachToWindowAndMakeTopmostSubview();
}

void KDParentalLock::prepareForDisplayWithCompletion(Block completion, Block failure)
{
    m_completionBlock = std::move(completion);
    m_failureBlock = std::move(failure);
    layOutInstruction(localized(kInstruction), localized(kKeywords));
}

void KDParentalLock::layOutInstruction(std::string instruction, std::string const& keywordPhrase)
{
    // "Please enter your\nyear of birth to continue." becomes the lines "Please enter your" and
    // "year of birth to continue".
    std::erase(instruction, '.');
    std::vector<std::string> const keywords = split(keywordPhrase, ' ');
    // Two lines at most; a text without a line break makes one line, an empty one an empty line.
    std::vector<std::string> lines = split(instruction, '\n');
    // Lines after the second are dropped.
    if (lines.size() > 2)
        lines.resize(2);

    // On a phone the first line sits at y 16 and the next at 16 + 16 + 2 = 34, because each line
    // view is as tall as the font's point size.
    double y = contentPadding();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // An empty line yields no runs, so it gets no full stop and makes a zero-width line.
        auto parts = getPartsOfString(lines[i], keywords);
        // One full stop always ends the instruction.
        if (i + 1 == lines.size() && !parts.empty())
            parts.push_back(".");
        auto line = createLayoutWithStringParts(parts, keywords);
        ui::Rect frame = line->frame();
        // Each line is centred horizontally in the body by its summed label widths.
        frame.origin = { (m_body->frame().size.width - frame.size.width) / 2, y };
        line->setFrame(frame);
        m_body->addSubview(line);
        y += frame.size.height + metric(2);
    }
}

std::vector<std::string> KDParentalLock::getPartsOfString(std::string const& line, std::vector<std::string> const& keywords)
{
    // "year of birth to continue" gives "year", " ", "of", " ", "birth", " to continue". Plain
    // text after a keyword starts with a space, because gathered is joined with " " whenever i is
    // not 0.
    std::vector<std::string> runs;
    bool lastRunIsKeyword = false;
    std::string gathered;
    auto const words = split(line, ' ');
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string const& word = words[i];
        if (!contains(keywords, word)) {
            // Consecutive plain words collect into one run; only a keyword flushes them, with a
            // trailing space added.
            gathered = i == 0 ? word : gathered + " " + word;
            continue;
        }
        if (!gathered.empty()) {
            runs.push_back(gathered + " ");
            gathered.clear();
            lastRunIsKeyword = false;
        }
        if (lastRunIsKeyword)
            runs.push_back(" ");
        runs.push_back(word);
        lastRunIsKeyword = true;
    }
    if (!gathered.empty())
        runs.push_back(gathered);
    return runs;
}

std::shared_ptr<ui::View> KDParentalLock::createLayoutWithStringParts(std::vector<std::string> const& parts, std::vector<std::string> const& keywords) const
{
    auto line = ui::View::make();
    double x = 0;
    for (auto const& part : parts) {
        // Each label is exactly as wide as its measured text, so the runs join without gaps and x
        // ends as the line's full width.
        ui::Size const size = measure(part, m_instructionFont);
        auto label = ui::Label::make({ x, 0, size.width, size.height });
        label->setFont(m_instructionFont);
        label->setText(part);
        // Only whole-keyword runs turn green; " ", " to continue" and "." keep the default colour.
        if (contains(keywords, part))
            label->setTextColor(green());
        line->addSubview(label);
        x += size.width;
    }
    // The line view's height is the font's point size, not the labels' measured height.
    line->setFrame({ 0, 0, x, m_instructionFont.pointSize });
    return line;
}

bool KDParentalLock::attachToWindowAndMakeTopmostSubview()
{
    auto window = ui::Window::keyWindow();
    if (!window)
        return false;
    // An alert in front keeps the gate away: it is not shown and never answers.
    if (!window->subviews().empty() && std::dynamic_pointer_cast<ui::AlertView>(window->subviews().back()))
        return false;
    std::shared_ptr<ui::View> host = window;
    if (auto root = window->rootViewController())
        host = root->view();
    // Added last, so the gate is the host's topmost subview.
    host->addSubview(sharedAs<KDParentalLock>());
    return true;
}

// --- The answer ---

void KDParentalLock::done()
{
    // The completion wrapper removes the gate from its superview, which may drop its last owner;
    // the local reference keeps it alive until done() returns.
    auto protector = shared_from_this();
    auto const year = m_yearTextView->yearDate();
    // Three cases: an accepted year answers at once; an empty field that is not focused fails
    // without a shake; a refused year, or an empty focused field, fails with a shake.
    if (acceptedBirthYear(year))
        success();
    else if (!year && !m_yearTextView->isFirstResponder())
        failureWithAnimation(false);
    else
        failureWithAnimation(true);
}

bool KDParentalLock::acceptedBirthYear(std::optional<int> year)
{
    if (!year)
        return false;
    int const currentYear = core::yearOf(core::RunLoop::main().wallNow());
    // With current year Y, years Y-119 through Y-14 pass; a year of Y-13 or Y-120 fails.
    return *year <= currentYear - kMinimumAge && *year > currentYear - kMaximumAge;
}

void KDParentalLock::success()
{
    // Copied because the call may destroy the gate and, with it, m_completionBlock during its own
    // run.
    auto const completion = m_completionBlock;
    if (completion)
        completion();
}

void KDParentalLock::failureWithAnimation(bool animated)
{
    auto protector = shared_from_this();
    // Resigning starts the keyboard's hide, whose notifications move the card back down and run
    // m_keyboardHiddenBlock.
    if (m_yearTextView->isFirstResponder())
        m_yearTextView->resignFirstResponder();
    // The did-hide notification comes only after the keyboard's slide: with the keyboard up, the
    // answer waits until the card is back down.
    if (animated) {
        // m_keyboardVisible is set only on did-show and cleared on did-hide, so a keyboard still
        // sliding in counts as down here.
        if (m_keyboardVisible) {
            auto weak = weakAs<KDParentalLock>();
            m_keyboardHiddenBlock = [weak] {
                if (auto self = weak.lock())
                    self->shakeWithCompletion(self->m_failureBlock);
            };
        } else {
            shakeWithCompletion(m_failureBlock);
        }
        return;
    }
    if (m_keyboardVisible) {
        // The unwrapped-for-shake failure waits for the card's return just as the shake does.
        m_keyboardHiddenBlock = m_failureBlock;
    } else {
        auto const failure = m_failureBlock;
        if (failure)
            failure();
    }
}

void KDParentalLock::shakeWithCompletion(Block completion)
{
    ui::Transaction::begin();
    // The transaction's completion block runs the answer once the shake animation finishes.
    ui::Transaction::setAnimationDuration(core::seconds(1.0));
    if (completion)
        ui::Transaction::setCompletionBlock(std::move(completion));
    m_container->layer().addAnimation(shakeAnimation(m_container->bounds()), kShakeAnimationKey);
    ui::Transaction::commit();
}

ui::KeyframeAnimation KDParentalLock::shakeAnimation(ui::Rect rect)
{
    ui::KeyframeAnimation shake("transform.translation.x");
    // On a phone 5% of 276 is 13.8, so the card swings between -13.8 and +13.8 points around the
    // bounds' left edge.
    double const swing = 0.05 * rect.size.width;
    shake.setValues({ ui::AnimationValue(rect.minX() - swing), ui::AnimationValue(rect.minX() + swing) });
    shake.setDuration(core::seconds(0.07));
    // Two repeats of 0.07 s, each auto-reversed, give 0.28 s of shaking.
    shake.setRepeatCount(2);
    shake.setAutoreverses(true);
    shake.setCalculationMode(ui::KeyframeAnimation::CalculationMode::Paced);
    return shake;
}

// --- The keyboard ---

void KDParentalLock::registerForKeyboardNotifications()
{
    auto& center = core::NotificationCenter::defaultCenter();
    auto weak = weakAs<KDParentalLock>();
    auto route = [&](char const* name, void (KDParentalLock::*handler)(core::Notification const&)) {
        // The observer holds the gate weakly, so the notification centre never keeps it alive; the
        // tokens live exactly as long as the gate does.
        m_keyboardObservers.push_back(center.observe(name, nullptr, [weak, handler](core::Notification const& notification) {
            if (auto self = weak.lock())
                ((*self).*handler)(notification);
        }));
    };
    route(ui::KeyboardWillShowNotification, &KDParentalLock::keyboardWillShow);
    route(ui::KeyboardDidShowNotification, &KDParentalLock::keyboardDidShow);
    route(ui::KeyboardWillHideNotification, &KDParentalLock::keyboardWillBeHidden);
    route(ui::KeyboardDidHideNotification, &KDParentalLock::keyboardDidHide);
}

namespace {

std::optional<ui::Rect> frameIn(core::Notification const& notification, char const* key)
{
    auto const* value = notification.userInfo.find(key);
    // Empty when the key is absent from the notification's user info.
    return value ? ui::Keyboard::rectFromString(value->textValue()) : std::nullopt;
}

} // namespace

ui::Point KDParentalLock::enterButtonProbe() const
{
    ui::Rect const button = buttonRect();
    // Converted from disclaimer to gate coordinates, so moving the card moves the probe with it.
    return m_disclaimerView->convertPointToView({ button.origin.x, button.origin.y + button.size.height }, this);
}

void KDParentalLock::moveCard(double offset, core::Notification const& notification, std::function<void(bool)> completion)
{
    auto const* durationValue = notification.userInfo.find(ui::KeyboardAnimationDurationUserInfoKey);
    auto const* curveValue = notification.userInfo.find(ui::KeyboardAnimationCurveUserInfoKey);
    // With no duration in the notification the card moves without animating, after the 0.05 s
    // delay.
    double const duration = durationValue ? durationValue->realValue() : 0;
    // The keyboard's curves count as the view animation curves do; the option keeps them in bits 16 up.
    auto const curve = static_cast<unsigned>(curveValue ? curveValue->integerValue() : 0);
    // The animation block captures the container, not the gate.
    auto container = m_container;
    ui::View::animate(core::seconds(duration), core::seconds(0.05), curve << 16, [container, offset] {
        ui::Rect frame = container->frame();
        frame.origin.y += offset;
        container->setFrame(frame);
    }, std::move(completion));
}

void KDParentalLock::keyboardWillShow(core::Notification const& notification)
{
    auto keyboard = frameIn(notification, ui::KeyboardFrameBeginUserInfoKey);
    // The begin frame is preferred; the end frame is used when the begin frame is missing or has
    // zero height.
    if (!keyboard || keyboard->size.height <= 0)
        keyboard = frameIn(notification, ui::KeyboardFrameEndUserInfoKey);
    if (!keyboard)
        return;
    ui::Rect const inGate = convertRectFromView(*keyboard, nullptr);
    ui::Rect visible = frame();
    visible.size.height -= inGate.size.height;
    ui::Point const probe = enterButtonProbe();
    if (!visible.contains(probe))
        m_keyboardOffset = (std::fabs(visible.size.height) - probe.y) - innerContentPadding();
    else if (isPad())
        m_keyboardOffset = -100;
    else
        return;
    moveCard(m_keyboardOffset, notification, nullptr);
}

void KDParentalLock::keyboardDidShow(core::Notification const&)
{
    m_keyboardVisible = true;
}

void KDParentalLock::keyboardWillBeHidden(core::Notification const& notification)
{
    auto const keyboard = frameIn(notification, ui::KeyboardFrameBeginUserInfoKey);
    if (!keyboard)
        return;
    ui::Rect const inGate = convertRectFromView(*keyboard, nullptr);
    ui::Rect visible = frame();
    visible.size.height -= inGate.size.height;
    // On a phone, if the button is still hidden, this returns without moving the card or running
    // m_keyboardHiddenBlock.
    if (!isPad() && !visible.contains(enterButtonProbe()))
        return;
    auto weak = weakAs<KDParentalLock>();
    // Moves by the negated offset recorded on show, undoing that move.
    moveCard(-m_keyboardOffset, notification, [weak](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        // Copied because the answer it may run removes, and can destroy, the gate. The block is
        // not cleared here.
        auto const pending = self->m_keyboardHiddenBlock;
        if (pending)
            pending();
    });
}

void KDParentalLock::keyboardDidHide(core::Notification const&)
{
    m_keyboardVisible = false;
}

// --- Touches: nothing reaches the screen behind the gate ---

void KDParentalLock::touchesBegan(ui::TouchSet const&, ui::Event const*)
{
}

// Touches that begin, move or are cancelled do nothing; only a touch ending on the gate answers.
void KDParentalLock::touchesMoved(ui::TouchSet const&, ui::Event const*)
{
}

void KDParentalLock::touchesEnded(ui::TouchSet const&, ui::Event const*)
{
    // Every ending touch delivered to the gate fails at once, with no shake and without waiting
    // for the keyboard. The local reference and the copy keep the gate and the block alive while
    // the failure wrapper removes the gate.
    auto protector = shared_from_this();
    auto const failure = m_failureBlock;
    if (failure)
        failure();
}

void KDParentalLock::touchesCancelled(ui::TouchSet const&, ui::Event const*)
{
}
