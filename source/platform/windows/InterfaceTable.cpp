#include "platform/InterfaceTable.h"

#include <winsock2.h>
#include <iphlpapi.h>

#include <set>

namespace
{
// The table of IPv4 addresses, in the order the system keeps it; nothing when it cannot be read.
std::optional<std::vector<unsigned char>> addressTable()
{
    ULONG size = 0;
    std::vector<unsigned char> buffer;

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const auto result = GetIpAddrTable (buffer.empty() ? nullptr : reinterpret_cast<MIB_IPADDRTABLE*> (buffer.data()), &size, FALSE);

        if (result == NO_ERROR && ! buffer.empty())
            return buffer;

        if (result != ERROR_INSUFFICIENT_BUFFER)
            return std::nullopt;

        buffer.assign (size, 0);
    }

    return std::nullopt;
}

// The interface numbers of the adapters: the loopback interface is none of them.
std::set<DWORD> adapterIndexes()
{
    ULONG size = 0;
    std::vector<unsigned char> buffer;

    for (int attempt = 0; attempt < 4; ++attempt)
    {
        auto* adapters = buffer.empty() ? nullptr : reinterpret_cast<IP_ADAPTER_INFO*> (buffer.data());
        const auto result = GetAdaptersInfo (adapters, &size);

        if (result == ERROR_SUCCESS && adapters != nullptr)
        {
            std::set<DWORD> indexes;

            for (auto* adapter = adapters; adapter != nullptr; adapter = adapter->Next)
                indexes.insert (adapter->Index);

            return indexes;
        }

        if (result != ERROR_BUFFER_OVERFLOW)
            return {};

        buffer.assign (size, 0);
    }

    return {};
}
} // namespace

std::optional<std::vector<InterfaceTable::Row>> InterfaceTable::read()
{
    const auto table = addressTable();

    if (! table)
        return std::nullopt;

    const auto adapters = adapterIndexes();
    const auto& entries = *reinterpret_cast<const MIB_IPADDRTABLE*> (table->data());
    std::vector<Row> rows;

    for (DWORD i = 0; i < entries.dwNumEntries; ++i)
    {
        const auto& entry = entries.table[i];

        Row row;
        row.address = ntohl (entry.dwAddr);
        row.mask = ntohl (entry.dwMask);

        // The table gives no broadcast address, only whether the host part of one is all
        // ones (1, as Windows and wine always give it) or all zeros; the address is then
        // made from address and mask.
        row.canBroadcast = entry.dwBCastAddr != 0;

        row.onNamedAdapter = adapters.count (entry.dwIndex) != 0
                             && (entry.wType & (MIB_IPADDR_DISCONNECTED | MIB_IPADDR_DELETED)) == 0;
        rows.push_back (row);
    }

    return rows;
}
