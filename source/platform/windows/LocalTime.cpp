/*
 * Gives the local calendar time of a moment, which localtime_s fills into its own struct.
 */
#include "platform/LocalTime.h"

std::tm LocalTime::of (std::time_t moment)
{
    std::tm local {};
    localtime_s (&local, &moment);
    return local;
}
