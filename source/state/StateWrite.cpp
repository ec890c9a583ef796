#include "state/StateWrite.h"

namespace RVL
{
namespace
{
// The tree that this thread is building, if any.
thread_local const juce::ValueTree* treeBuiltHere = nullptr;

void onMessageThread (const juce::ValueTree& tree, std::function<void()> write)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return;

    if (messageManager->isThisTheMessageThread() || (treeBuiltHere != nullptr && *treeBuiltHere == tree))
        write();
    else
        juce::MessageManager::callAsync (std::move (write));
}
} // namespace

StateWrite::ScopedBuilder::ScopedBuilder (const juce::ValueTree& tree)
    : outerTree (treeBuiltHere)
{
    treeBuiltHere = &tree;
}

StateWrite::ScopedBuilder::~ScopedBuilder()
{
    treeBuiltHere = outerTree;
}

// Moving a juce::ValueTree edits the shared node's list of listening handles, which the
// message thread edits too. The posted call is moved around by std::function, so the handle
// of the live tree travels behind a pointer: it is only copied here and destroyed there.

void StateWrite::setProperty (const juce::ValueTree& tree, const juce::Identifier& property, const juce::var& value)
{
    onMessageThread (tree, [target = std::make_shared<juce::ValueTree> (tree), property, value]
                     {
                         if (target->isValid())
                             target->setProperty (property, value, nullptr);
                     });
}

void StateWrite::appendChild (const juce::ValueTree& tree, const juce::ValueTree& child)
{
    onMessageThread (tree, [target = std::make_shared<juce::ValueTree> (tree), newChild = std::make_shared<juce::ValueTree> (child)]
                     {
                         if (target->isValid())
                             target->addChild (*newChild, -1, nullptr);
                     });
}
} // namespace RVL
