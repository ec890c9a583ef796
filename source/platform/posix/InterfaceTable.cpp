/*
 * Lists the IPv4 addresses that getifaddrs reports, one row each, with address and mask in host
 * byte order and two flags taken from the interface flags. Entries without an address, or of
 * another family, are skipped.
 */
#include "platform/InterfaceTable.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace
{
// Gives 0 for a missing or non-IPv4 address, so an entry without a netmask gets mask 0.
uint32_t hostOrderOf (const sockaddr* address)
{
    if (address == nullptr || address->sa_family != AF_INET)
        return 0;

    return ntohl (reinterpret_cast<const sockaddr_in*> (address)->sin_addr.s_addr);
}
} // namespace

std::optional<std::vector<InterfaceTable::Row>> InterfaceTable::read()
{
    ifaddrs* list = nullptr;

    if (getifaddrs (&list) != 0)
        return std::nullopt;

    std::vector<Row> rows;

    for (auto* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;

        Row row;
        row.address = hostOrderOf (entry->ifa_addr);
        row.mask = hostOrderOf (entry->ifa_netmask);
        row.canBroadcast = (entry->ifa_flags & IFF_BROADCAST) != 0;
        row.onNamedAdapter = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_LOOPBACK) == 0;
        rows.push_back (row);
    }

    // The rows hold copies, so the list can be freed before they are returned.
    freeifaddrs (list);
    return rows;
}
