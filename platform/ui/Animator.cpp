/*
 * Records the property changes made inside nested animation blocks and, when a block is committed,
 * turns each change into a BasicAnimation on its layer. A static stack of open blocks holds each
 * block's options, completion and changes. begin pushes a block, the setters and record touch the
 * innermost one, and commit pops it. Calls made while no block is open do nothing. All the
 * animations of one committed block share one Outcome, so that block's completion runs once.
 */
#include "Animator.h"

#include "BasicAnimation.h"
#include "Layer.h"

#include "platform/foundation/RunLoop.h"

#include <vector>

namespace platform {

namespace {

// One recorded change. The layer is held weakly, so a layer freed before commit is skipped. from
// is the value shown before the change.
struct Change {
    std::weak_ptr<Layer> layer;
    std::string property;
    AnimatedValue from;
};

struct Block {
    std::string name;
    AnimationOptions options;
    std::function<void(bool)> completion;
    std::vector<Change> changes;
};

// The stack of open blocks, innermost last. It is a function-local static, so it is built on first
// use.
std::vector<Block>& openBlocks()
{
    static std::vector<Block> blocks;
    return blocks;
}

// Counts the animations of one block so that its completion runs once,
// after the last of them stopped.
struct Outcome {
    int waiting { 0 };
    // Turns false once any animation of the block stops early, and never turns back.
    bool allFinished { true };
    std::function<void(bool)> completion;
};

}

// begin pushes the block before changes runs, so these options and this completion belong to it
// even when changes opens inner blocks. A null changes commits an empty block, whose completion
// still comes.
void Animator::animate(AnimationOptions const& options, std::function<void()> const& changes, std::function<void(bool)> completion)
{
    begin();
    openBlocks().back().options = options;
    openBlocks().back().completion = std::move(completion);
    if (changes)
        changes();
    commit();
}

// Only the duration is chosen here; the other options keep their defaults (no delay,
// ease-in-ease-out, no repeat).
void Animator::animate(double duration, std::function<void()> const& changes, std::function<void(bool)> completion)
{
    AnimationOptions options;
    options.duration = duration;
    animate(options, changes, std::move(completion));
}

// The new block gets default options, so its duration is 0.2 until setDuration changes it.
void Animator::begin(std::string name)
{
    openBlocks().push_back(Block { std::move(name), {}, {}, {} });
}

// Each of these setters changes the innermost block only.
void Animator::setDuration(double seconds)
{
    if (!openBlocks().empty())
        openBlocks().back().options.duration = seconds;
}

void Animator::setDelay(double seconds)
{
    if (!openBlocks().empty())
        openBlocks().back().options.delay = seconds;
}

void Animator::setCurve(TimingFunction curve)
{
    if (!openBlocks().empty())
        openBlocks().back().options.curve = curve;
}

void Animator::setRepeatCount(double count)
{
    if (!openBlocks().empty())
        openBlocks().back().options.repeatCount = count;
}

void Animator::setRepeatAutoreverses(bool autoreverses)
{
    if (!openBlocks().empty())
        openBlocks().back().options.autoreverses = autoreverses;
}

void Animator::setCompletion(std::function<void(bool)> completion)
{
    if (!openBlocks().empty())
        openBlocks().back().completion = std::move(completion);
}

bool Animator::isRecording()
{
    return !openBlocks().empty();
}

// Only the first change of a property per layer per block is kept, so from stays the value shown
// before the block. For example, alpha set to 0.5 and then to 0 records from 1. Layers are
// compared with sameOwner.
void Animator::record(Layer& layer, std::string_view property, AnimatedValue const& from)
{
    if (openBlocks().empty())
        return;
    // weak_from_this is empty for a layer not owned by a shared_ptr, so such a layer is never
    // recorded.
    auto weak = layer.weak_from_this();
    if (weak.expired())
        return;
    auto& changes = openBlocks().back().changes;
    for (auto const& change : changes) {
        if (change.property == property && sameOwner(change.layer, weak))
            return;
    }
    changes.push_back({ weak, std::string(property), from });
}

void Animator::commit()
{
    if (openBlocks().empty())
        return;
    // The block is popped first, so the enclosing block, if any, becomes the innermost again.
    Block block = std::move(openBlocks().back());
    openBlocks().pop_back();

    auto const& options = block.options;
    // Shared, because every stop handler and the run-loop callback hold it after commit returns.
    auto outcome = std::make_shared<Outcome>();
    outcome->completion = std::move(block.completion);

    // A zero or negative duration adds no animations, so the model values show at once.
    if (options.duration > 0) {
        for (auto const& change : block.changes) {
            auto layer = change.layer.lock();
            if (!layer)
                continue;
            auto animation = std::make_shared<BasicAnimation>(change.property);
            animation->from = change.from;
            // The target is the layer's model value now, after the change. Alpha changed from 1 to
            // 0 animates from 1 to 0.
            animation->to = layer->modelValue(change.property);
            animation->duration = options.duration;
            animation->beginTime = options.delay;
            animation->timingFunction = options.curve;
            animation->autoreverses = options.autoreverses;
            animation->repeatCount = options.repeatCount;
            // Until a delayed animation starts, the old value stays on screen.
            animation->fillMode = options.delay > 0 ? FillMode::Backwards : FillMode::Removed;
            // With three animations, where two finish and one is removed early, waiting goes 3, 2,
            // 1, 0, and the completion runs once with false.
            animation->onStop = [outcome](bool finished) {
                if (!finished)
                    outcome->allFinished = false;
                if (--outcome->waiting == 0 && outcome->completion)
                    outcome->completion(outcome->allFinished);
            };
            ++outcome->waiting;
            layer->addAnimation(animation, change.property);
        }
    }
    // waiting is still zero when the duration was not positive, when nothing was recorded, or when
    // every layer was gone.
    if (outcome->waiting == 0 && outcome->completion) {
        // Nothing moved: the completion still comes, at the next turn.
        RunLoop::main().after(0, [outcome] { outcome->completion(true); });
    }
}

}
