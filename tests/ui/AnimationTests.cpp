/*
 * Tests for layer animations and the block-based Animator, run against the fixture's clock rather
 * than real time. Each test adds an animation to a layer or commits an Animator block. It then
 * moves the clock with at() and reads presented values (presentedPosition, presentedAlpha,
 * presentedFrame), which can differ from the model values the view keeps. StopRecorder, set as an
 * animation's delegate, collects each animationDidStop call with its finished flag, so tests can
 * check when an animation ended and whether it ran to its end or was removed. alongQuadratic
 * computes the reference points that a paced path is expected to pass through.
 */
#include "UiFixture.h"

#include "platform/ui/AnimationGroup.h"
#include "platform/ui/Animator.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/View.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

class StopRecorder : public AnimationDelegate {
public:
    std::vector<std::pair<std::shared_ptr<Animation>, bool>> stops;
    // Keeps the animation object itself, so tests can compare it by pointer with the one they
    // added.
    void animationDidStop(std::shared_ptr<Animation> const& animation, bool finished) override { stops.emplace_back(animation, finished); }
};

class AnimationTest : public ::testing::Test {
protected:
    testing_support::UiFixture ui;
    // A 57 by 57 view at (10, 300). Its centre, the model position, is therefore (38.5, 328.5).
    std::shared_ptr<View> view = std::make_shared<View>(Rect { 10, 300, 57, 57 });
    std::shared_ptr<StopRecorder> recorder = std::make_shared<StopRecorder>();

    // Moves the clock to `time` seconds after the test started.
    void at(double time) { ui.clock().advance(time - ui.clock().now()); }
};

// The point at `fraction` of the arc length of the quadratic curve, found by
// walking the curve in fine steps.
Point alongQuadratic(Point start, Point control, Point end, double fraction)
{
    // Quadratic Bezier point at parameter t: (1-t)^2 start + 2(1-t)t control + t^2 end.
    auto point = [&](double t) {
        double u = 1 - t;
        return Point { u * u * start.x + 2 * u * t * control.x + t * t * end.x, u * u * start.y + 2 * u * t * control.y + t * t * end.y };
    };
    // 20000 straight chords stand in for the curve. lengths[i] is the arc length from the start up
    // to t = i / steps, so lengths.back() is the whole length.
    constexpr int steps = 20000;
    std::vector<double> lengths { 0 };
    for (int i = 1; i <= steps; ++i) {
        Point a = point(double(i - 1) / steps), b = point(double(i) / steps);
        lengths.push_back(lengths.back() + std::hypot(b.x - a.x, b.y - a.y));
    }
    // Walks to the first step whose cumulative length reaches the wanted share. Fraction 0 gives i
    // = 0, the start point. Fraction 1 stops at the last entry at the latest, which is t = 1. The
    // result is accurate to one step.
    double wanted = fraction * lengths.back();
    int i = 0;
    while (lengths[i] < wanted)
        ++i;
    return point(double(i) / steps);
}

}

TEST_F(AnimationTest, AKeyframePathIsFollowedAtAnEvenPaceAndKeptAtItsEnd)
{
    Point start { 50, 115 }, control { 220, 120 }, end { 267, 455 };
    auto move = std::make_shared<KeyframeAnimation>("position");
    Path path;
    path.moveTo(start);
    path.quadCurveTo(control, end);
    move->path = path;
    // Paced mode moves at an even speed along the path. The expected point at a time is therefore
    // the one at that share of the arc length, not at that value of the curve parameter t.
    move->calculationMode = CalculationMode::Paced;
    // Forwards fill, together with removedOnCompletion false, keeps the end point shown after 1 s
    // (the sample at 5 s checks this) and keeps the animation on the layer.
    move->fillMode = FillMode::Forwards;
    move->removedOnCompletion = false;
    move->duration = 1.0;
    move->delegate = recorder;
    view->layer().addAnimation(move, "moveAnimate");

    struct Sample {
        double time;
        Point expected;
    };
    std::vector<Sample> samples {
        { 0, start },
        { 0.25, alongQuadratic(start, control, end, 0.25) },
        { 0.5, alongQuadratic(start, control, end, 0.5) },
        { 0.999, alongQuadratic(start, control, end, 0.999) },
        { 1.0, end },
        { 5.0, end },
    };
    for (auto const& sample : samples) {
        at(sample.time);
        Point shown = view->layer().presentedPosition();
        // The half-point tolerance covers the step error of alongQuadratic.
        EXPECT_NEAR(shown.x, sample.expected.x, 0.5) << "at " << sample.time;
        EXPECT_NEAR(shown.y, sample.expected.y, 0.5) << "at " << sample.time;
    }
    EXPECT_EQ(view->center(), (Point { 38.5, 328.5 })) << "the model position never moved";
    // Exactly one stop call, with finished true, even though the animation stays attached to the
    // layer.
    ASSERT_EQ(recorder->stops.size(), 1u);
    EXPECT_EQ(recorder->stops[0].first, move);
    EXPECT_TRUE(recorder->stops[0].second);
    EXPECT_EQ(view->layer().animationForKey("moveAnimate"), move) << "kept after its end";
}

TEST_F(AnimationTest, AnAutoreversingAlphaAnimationRepeatedSixTimesBlinksThenSettlesOnTheModel)
{
    int completions = 0;
    bool finishedFlag = false;
    AnimationOptions options;
    options.duration = 0.5;
    options.autoreverses = true;
    options.repeatCount = 6;
    view->setAlpha(1);
    // Takes the options, a block whose property changes are animated, and a completion that
    // receives whether the animation finished.
    Animator::animate(
        options, [&] { view->setAlpha(0); }, [&](bool finished) {
        ++completions;
        finishedFlag = finished; });
    EXPECT_EQ(view->alpha(), 0) << "the model takes the end value at once";

    struct Sample {
        double time;
        double alpha;
    };
    // One pass out and back takes 1 s; the ease-in-out curve is at its middle
    // value halfway through each half.
    std::vector<Sample> samples {
        { 0, 1 },
        { 0.25, 0.5 },
        { 0.5, 0 },
        { 0.75, 0.5 },
        { 1.0, 1 },
        { 2.5, 0 },
        { 5.5, 0 },
        { 5.75, 0.5 },
    };
    for (auto const& sample : samples) {
        at(sample.time);
        EXPECT_NEAR(view->presentedAlpha(), sample.alpha, 1e-6) << "at " << sample.time;
    }
    EXPECT_EQ(completions, 0);
    // Six passes of 0.5 s out and 0.5 s back end at 6 s. Just before that, the last pass is back
    // near alpha 1, and the completion has not yet run.
    at(5.999);
    EXPECT_GT(view->presentedAlpha(), 0.99);
    at(6.0);
    // At 6 s the completion runs once with finished true and the animation is removed. The
    // presented alpha then falls to the model's 0, not to the 1 the blink ended on.
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finishedFlag);
    EXPECT_EQ(view->presentedAlpha(), 0) << "after the last pass the view shows its model value";
    EXPECT_TRUE(view->layer().animationKeys().empty());
}

TEST_F(AnimationTest, SettingTheModelDuringABlinkShowsOnlyAfterTheBlinkEnds)
{
    AnimationOptions options;
    options.duration = 0.5;
    options.autoreverses = true;
    options.repeatCount = 6;
    Animator::animate(options, [&] { view->setAlpha(0); });
    at(3.0);
    // Changes the model while the blink is still running. At 3.25 s the presented value is still
    // the blink's midpoint, and the new 1 shows only once the blink ends at 6 s.
    view->setAlpha(1);
    at(3.25);
    EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-6);
    at(6.0);
    EXPECT_EQ(view->presentedAlpha(), 1);
}

TEST_F(AnimationTest, AReplacedViewAnimationCompletesUnfinished)
{
    std::vector<bool> outcomes;
    Animator::animate(
        1.0, [&] { view->setFrame({ 100, 100, 57, 57 }); }, [&](bool finished) { outcomes.push_back(finished); });
    at(0.5);
    Rect halfway = view->presentedFrame();
    // 55 is halfway between the old x of 10 and the new x of 100.
    EXPECT_NEAR(halfway.x(), 55, 1e-6);
    // Starting a second frame animation cuts the first short. The first's completion runs at once
    // with false, and the second starts from the presented frame, not from the first's model end.
    Animator::animate(
        1.0, [&] { view->setFrame({ 0, 0, 57, 57 }); }, [&](bool finished) { outcomes.push_back(finished); });
    EXPECT_EQ(outcomes, std::vector<bool> { false }) << "the first hears at once that it was cut short";
    EXPECT_NEAR(view->presentedFrame().x(), 55, 1e-6) << "the second starts where the view was shown";
    // The second animation started at 0.5 s with a 1 s duration, so it ends at 1.5 s with finished
    // true.
    at(1.5);
    EXPECT_EQ(outcomes, (std::vector<bool> { false, true }));
    EXPECT_EQ(view->presentedFrame(), (Rect { 0, 0, 57, 57 }));
}

TEST_F(AnimationTest, ADelayedFadeHoldsTheOldValueUntilItStarts)
{
    bool done = false;
    // The delay and duration set between begin and commit apply to the change made there. Nothing
    // shows until 1.1 s, the 0.4 s fade then ends at 1.5 s, and 1.3 s is its midpoint, at alpha
    // 0.5.
    Animator::begin("fadeOutThumb");
    Animator::setDelay(1.1);
    Animator::setDuration(0.4);
    Animator::setCompletion([&](bool) { done = true; });
    view->setAlpha(0);
    Animator::commit();

    at(1.0);
    EXPECT_EQ(view->presentedAlpha(), 1);
    at(1.3);
    EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-6);
    EXPECT_FALSE(done);
    at(1.5);
    EXPECT_EQ(view->presentedAlpha(), 0);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, ABlockWithoutChangesStillCompletes)
{
    bool done = false;
    Animator::animate(
        0.3, [] {}, [&](bool finished) { done = finished; });
    // The completion of a block that changed nothing does not run inside animate. It runs once the
    // clock is advanced, here by zero seconds, with finished true.
    EXPECT_FALSE(done);
    ui.clock().advance(0);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, AGroupRunsItsPartsInTurnOnOneKeyPath)
{
    // The slide back of a swiped row: to 0, then overshoot to -20, +15, back to 0.
    auto& layer = view->layer();
    // With the anchor at the left edge, position.x is the x of the layer's left side, so the
    // sampled values are offsets of the row's left edge.
    layer.setAnchorPoint({ 0, 0.5 });
    layer.setPosition({ 0, 30 });
    auto part = [](double from, double to, double begin, double duration) {
        auto animation = std::make_shared<BasicAnimation>("position.x");
        animation->from = from;
        animation->to = to;
        animation->beginTime = begin;
        animation->duration = duration;
        return animation;
    };
    auto group = std::make_shared<AnimationGroup>();
    // Each part has its own begin time inside the group, and the parts follow one another. They
    // run 320 to 0 over 0 to 0.09 s, 0 to -20 over 0.09 to 0.13 s, -20 to 15 over 0.13 to 0.17 s,
    // and 15 to 0 over 0.17 to 0.21 s.
    group->animations = { part(320, 0, 0, 0.09), part(0, -20, 0.09, 0.04), part(-20, 15, 0.13, 0.04), part(15, 0, 0.17, 0.04) };
    group->duration = 0.21;
    group->removedOnCompletion = false;
    group->delegate = recorder;
    layer.addAnimation(group, "bounce");

    struct Sample {
        double time;
        double x;
    };
    // Samples at the midpoints of parts are plain averages: 0.045 s gives 160, 0.11 s gives -10,
    // 0.15 s gives -2.5 and 0.19 s gives 7.5. The y value stays at 30 throughout.
    std::vector<Sample> samples { { 0, 320 }, { 0.045, 160 }, { 0.11, -10 }, { 0.13, -20 }, { 0.15, -2.5 }, { 0.17, 15 }, { 0.19, 7.5 } };
    for (auto const& sample : samples) {
        at(sample.time);
        EXPECT_NEAR(layer.presentedPosition().x, sample.x, 1e-6) << "at " << sample.time;
        EXPECT_EQ(layer.presentedPosition().y, 30) << "at " << sample.time;
    }
    EXPECT_TRUE(recorder->stops.empty());
    // At 0.21 s the group's duration is over. It stops once and, with removedOnCompletion false,
    // is still found under "bounce".
    at(0.21);
    ASSERT_EQ(recorder->stops.size(), 1u);
    EXPECT_EQ(recorder->stops[0].first, layer.animationForKey("bounce"));
    // Removing the already ended group must not call the delegate a second time.
    layer.removeAllAnimations();
    EXPECT_EQ(recorder->stops.size(), 1u) << "removing an animation that already ended tells nobody again";
}

TEST_F(AnimationTest, AnAnimationWithoutValuesRunsFromThePreviousValueToTheNewOne)
{
    auto& layer = view->layer();
    layer.setFrame({ 0, 0, 320, 60 });
    layer.setAnchorPoint({ 0, 0.5 });
    layer.setPosition({ 320, 30 });
    auto reveal = std::make_shared<BasicAnimation>("position.x");
    reveal->duration = 0.18;
    reveal->removedOnCompletion = false;
    reveal->delegate = recorder;
    // With neither from nor to set, the animation runs from the earlier position.x to the model's
    // new 320. Before setPosition, that earlier value was 160, the centre of the 320 wide frame.
    // So the presented left edge starts at 160 and is at 240 halfway through the 0.18 s.
    layer.addAnimation(reveal, "reveal");

    EXPECT_EQ(layer.presentedFrame().x(), 160) << "it starts where the centre was";
    at(0.09);
    EXPECT_NEAR(layer.presentedPosition().x, 240, 1e-6);
    at(0.18);
    EXPECT_EQ(layer.presentedPosition().x, 320);

    auto early = std::make_shared<BasicAnimation>("opacity");
    early->from = 1.0;
    early->to = 0.0;
    early->duration = 1;
    early->delegate = recorder;
    layer.addAnimation(early, "hide");
    // An animation removed right after being added is reported to the delegate at once, with
    // finished false.
    layer.removeAnimation("hide");
    ASSERT_EQ(recorder->stops.size(), 2u);
    EXPECT_EQ(recorder->stops[1].first, early);
    EXPECT_FALSE(recorder->stops[1].second) << "removed before its end";
}
