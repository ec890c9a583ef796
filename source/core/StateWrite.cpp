#include "core/StateWrite.h"

#include <memory>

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

// The posted write holds its copy of the tree through a shared pointer. Moving a
// juce::ValueTree object touches the list of listening tree objects that all copies share,
// which the message thread changes whenever a listener or a bound juce::Value comes or
// goes; copying the handle and moving the pointer touch nothing but reference counts.
std::shared_ptr<juce::ValueTree> handleTo (const juce::ValueTree& tree)
{
    return std::make_shared<juce::ValueTree> (tree);
}
} // namespace

void StateWrite::setProperty (const juce::ValueTree& tree, const juce::Identifier& property, const juce::var& value)
{
    onMessageThread ([target = handleTo (tree), property, value]
                     {
                         if (target->isValid())
                             target->setProperty (property, value, nullptr);
                     });
}

void StateWrite::appendChild (const juce::ValueTree& tree, const juce::ValueTree& child)
{
    onMessageThread ([target = handleTo (tree), child = handleTo (child)]
                     {
                         if (target->isValid())
                             target->addChild (*child, -1, nullptr);
                     });
}
} // namespace RVL
