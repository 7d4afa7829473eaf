#pragma once

#include "ActivityIndicatorView.h"
#include "Label.h"

#include "platform/foundation/ProgressReceiver.h"

#include <memory>
#include <string>

namespace platform {

// A box in the middle of a view (usually the window) with a spinner or a
// progress ring and a label, over an optionally dimmed background. Made
// hidden; show() and hide() fade it in and out. It can follow an upload as
// the request's progress receiver.
class ProgressOverlay : public View, public ProgressReceiver {
public:
    enum class Mode { Indeterminate,
        Determinate };

    explicit ProgressOverlay(Rect const& frame);

    std::string const& labelText() const { return m_label->text(); }
    void setLabelText(std::string text);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    double progress() const { return m_progress; }
    void setProgress(double progress) override;
    bool dimsBackground() const { return m_dimsBackground; }
    void setDimsBackground(bool dims);

    void show(bool animated);
    void hide(bool animated);
    // Shown or fading in; false once hide() was called.
    bool isShowing() const { return m_showing; }

    static constexpr double kFadeDuration = 0.3;

    void layoutSubviews() override;
    void draw(Painter& painter, Rect const& rect) override;
    // It covers what is under it: touches go nowhere.
    bool blocksTouches() const override { return m_showing; }
    void touchesBegan(Touch const&) override { }
    void touchesMoved(Touch const&) override { }
    void touchesEnded(Touch const&) override { }
    void touchesCancelled(Touch const&) override { }

private:
    Rect boxFrame() const;

    std::shared_ptr<Label> m_label;
    std::shared_ptr<ActivityIndicatorView> m_spinner;
    Mode m_mode { Mode::Indeterminate };
    double m_progress { 0 };
    bool m_dimsBackground { false };
    bool m_showing { false };
};

}
