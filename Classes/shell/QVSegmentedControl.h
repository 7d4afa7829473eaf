#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/foundation/Lifetime.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

// Told when a segment is touched; every call is optional.
class QVSegmentedControlDelegate {
public:
    virtual ~QVSegmentedControlDelegate() = default;
    // On touch down, after the selection moved.
    virtual void touchDownAtSegmentIndex(int /*index*/) { }
    // Right after touchDownAtSegmentIndex, with the segment's button (its tag
    // is the index).
    virtual void segmentAction(platform::Button& /*segment*/) { }
    virtual void touchUpInsideSegmentIndex(int /*index*/) { }
};

// The drawn segmented control across the top of the list screens. Each
// segment is a button; the selected one is simply disabled, so it shows the
// pressed picture and ignores touches. A segment is chosen as soon as it is
// touched down, before the finger lifts.
class QVSegmentedControl : public platform::View {
public:
    // A segment shows a title, a picture, or nothing.
    using Item = std::variant<std::monostate, std::string, std::shared_ptr<platform::Image>>;
    enum CapKind { LeftEnd = 0,
        Middle = 1,
        RightEnd = 2 };

    static constexpr double kHeight = 44;
    static constexpr double kMargin = 6;
    static constexpr double kDividerWidth = 1;
    static constexpr double kSegmentTop = 6;
    static constexpr double kSegmentHeight = 32;
    static constexpr double kSmallLastTabWidth = 50;
    static constexpr int kCapWidth = 6;

    // With `lastTabSmaller`, the last segment is 50 points wide (it needs at
    // least two items) and the others share the rest.
    QVSegmentedControl(std::vector<Item> const& items, std::weak_ptr<QVSegmentedControlDelegate> delegate, bool lastTabSmaller);

    std::size_t selectedSegmentIndex() const { return m_selectedSegmentIndex; }
    // Moves the selection without telling the delegate.
    void setSelectedSegmentIndex(std::size_t index);

    std::shared_ptr<QVSegmentedControlDelegate> delegate() const { return m_delegate.lock(); }
    std::vector<std::shared_ptr<platform::Button>> const& buttons() const { return m_buttons; }

    void touchDownAction(platform::Button& button);
    void touchUpInsideAction(platform::Button& button);
    // Selects `button`'s segment: it alone is disabled.
    void dimAllButtonsExcept(platform::Button const& button);
    // Lets the selected segment take a touch again, keeping its pressed
    // look, so that a list that failed to come can be asked for once more;
    // the next touch on any segment ends it.
    void setSelectedSegmentTappable(bool tappable);

    // One segment's background cut from a stretchable picture, so that only
    // the ends of the whole control show their rounded caps.
    static std::shared_ptr<platform::Image> createCapImage(platform::Image const& image, int cap, int capWidth, unsigned buttonWidth);

private:
    void addSegment(Item const& item, std::size_t index, std::size_t count, double x, double width);
    int positionOf(platform::Button const& button) const;

    std::weak_ptr<QVSegmentedControlDelegate> m_delegate;
    std::vector<std::shared_ptr<platform::Button>> m_buttons;
    std::size_t m_selectedSegmentIndex { 0 };
    // The segments' actions run only while this lives, so that a segment
    // that outlives its control does nothing.
    platform::LifetimeToken m_lifetime;
};
