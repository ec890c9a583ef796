#include "core/StateWrite.h"

namespace RVL
{
namespace
{
void onMessageThread (std::function<void()> write)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return;

    if (messageManager->isThisTheMessageThread())
        write();
    else
        juce::MessageManager::callAsync (std::move (write));
}
} // namespace

void StateWrite::setProperty (const juce::ValueTree& tree, const juce::Identifier& property, const juce::var& value)
{
    onMessageThread ([target = juce::ValueTree (tree), property, value]() mutable
                     {
                         if (target.isValid())
                             target.setProperty (property, value, nullptr);
                     });
}

void StateWrite::appendChild (const juce::ValueTree& tree, const juce::ValueTree& child)
{
    onMessageThread ([target = juce::ValueTree (tree), child]() mutable
                     {
                         if (target.isValid())
                             target.addChild (child, -1, nullptr);
                     });
}
} // namespace RVL
