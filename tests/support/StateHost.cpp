/*
 * Builds the parameter state on this processor with no undo manager and no parameters.
 */
#include "StateHost.h"

StateHost::StateHost()
    : apvts (*this, nullptr, "ZENTRA", {})
{
}
