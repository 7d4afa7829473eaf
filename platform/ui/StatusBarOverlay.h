#pragma once

#include "Label.h"

#include "platform/foundation/RunLoop.h"

#include <memory>
#include <string>

namespace platform {

// A message laid over the status bar at the top of the key window: a
// running message stays until replaced or hidden; a finish message goes by
// itself after its time.
class StatusBarOverlay : public View {
public:
    enum class Animation { None,
        Shrink,
        FallDown };

    static std::shared_ptr<StatusBarOverlay> shared();
    static void resetForTesting();

    StatusBarOverlay();

    Animation animation() const { return m_animation; }
    void setAnimation(Animation animation) { m_animation = animation; }

    void postMessage(std::string message, bool animated = true);
    void postFinishMessage(std::string message, double duration, bool animated = true);
    void hide(bool animated = true);

    // The message on show, empty while hidden.
    std::string const& message() const { return m_message; }
    bool isShowingMessage() const { return m_showing; }
    bool isFinishMessage() const { return m_finish; }

    static constexpr double kHeight = 20;
    static constexpr double kAnimationDuration = 0.3;

    void layoutSubviews() override;

private:
    void present(std::string message, bool animated);

    std::shared_ptr<Label> m_label;
    Animation m_animation { Animation::Shrink };
    std::string m_message;
    bool m_showing { false };
    bool m_finish { false };
    // Held weakly by its timer: it never outlives the overlay.
    TimerHandle m_finishTimer { 0 };
};

}
