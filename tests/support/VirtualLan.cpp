#include "support/VirtualLan.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>

namespace
{
int openOwnNamespace()
{
    return ::open ("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
}
} // namespace

VirtualLan::VirtualLan()
{
    original = openOwnNamespace();

    if (original < 0 || ::unshare (CLONE_NEWNET) != 0)
    {
        failure = "cannot make a network namespace (run the tests through scripts/netns-run)";
        return;
    }

    computer = openOwnNamespace();
    runIn (computer, "ip link set lo up");
}

VirtualLan::~VirtualLan()
{
    if (original >= 0)
    {
        ::setns (original, CLONE_NEWNET);
        ::close (original);
    }

    for (const auto fd : hosts)
        ::close (fd);

    if (computer >= 0)
        ::close (computer);
}

int VirtualLan::addSubnet (const std::string& computerAddressWithPrefix)
{
    const auto bridge = "zb" + std::to_string (subnets);
    runIn (computer, "ip link add " + bridge + " type bridge && ip addr add " + computerAddressWithPrefix + " dev " + bridge
                         + " && ip link set " + bridge + " up");
    return subnets++;
}

int VirtualLan::addHost (int subnet, const std::string& addressWithPrefix)
{
    return addHostNamespace ("zb" + std::to_string (subnet), "ip addr add " + addressWithPrefix + " dev eth0");
}

int VirtualLan::addRoutedHost (const std::string& address)
{
    const auto host = addHostNamespace ({}, "ip addr add " + address + "/32 dev eth0");
    runIn (hosts[(size_t) host], "ip route add default dev eth0");
    runIn (computer, "ip route add " + address + "/32 dev zc" + std::to_string (host));
    return host;
}

// A new namespace wired to the computer by the veth pair zc<n> (computer) / eth0 (host),
// whose computer side joins the bridge when one is named.
int VirtualLan::addHostNamespace (const std::string& bridge, const std::string& hostSide)
{
    const auto fd = makeNamespace();
    const auto host = (int) hosts.size();
    const auto link = "zc" + std::to_string (host);
    hosts.push_back (fd);

    runIn (computer, "ip link add " + link + " type veth peer name eth0 netns " + pathOf (fd)
                         + (bridge.empty() ? std::string() : " && ip link set " + link + " master " + bridge)
                         + " && ip link set " + link + " up");
    runIn (fd, "ip link set lo up && " + hostSide + " && ip link set eth0 up");

    // The kernel takes a link into use some time after it is switched on (up to a second
    // under load); until then it drops what is sent. Wait until every link on the path is up.
    runIn (fd, waitFor ("ip link show dev eth0 | grep -q 'state UP'"));
    runIn (computer, waitFor ("ip link show dev " + link + " | grep -q 'state UP'"));

    if (! bridge.empty())
    {
        runIn (computer, waitFor ("bridge link show dev " + link + " | grep -q 'state forwarding'"));
        runIn (computer, waitFor ("ip link show dev " + bridge + " | grep -q 'state UP'"));
    }

    return host;
}

// A shell loop that waits up to ten seconds for the check to succeed.
std::string VirtualLan::waitFor (const std::string& check)
{
    return "i=0; until " + check + "; do i=$((i+1)); [ $i -lt 500 ] || exit 1; sleep 0.02; done";
}

void VirtualLan::inside (int host, const std::function<void()>& function)
{
    if (::setns (hosts.at ((size_t) host), CLONE_NEWNET) != 0)
    {
        failure = "cannot enter host " + std::to_string (host);
        return;
    }

    function();
    ::setns (computer, CLONE_NEWNET);
}

int VirtualLan::makeNamespace()
{
    if (::unshare (CLONE_NEWNET) != 0)
    {
        failure = "cannot make a host namespace";
        return -1;
    }

    const auto fd = openOwnNamespace();
    ::setns (computer, CLONE_NEWNET);
    return fd;
}

// Commands run in a child of this thread, which takes the thread's namespace with it.
void VirtualLan::runIn (int namespaceFd, const std::string& commands)
{
    if (! failure.empty() || namespaceFd < 0)
        return;

    ::setns (namespaceFd, CLONE_NEWNET);
    const auto status = std::system (("{ " + commands + "; } >/dev/null 2>&1").c_str());
    ::setns (computer, CLONE_NEWNET);

    if (status != 0)
        failure = "failed: " + commands;
}

std::string VirtualLan::pathOf (int namespaceFd) const
{
    return "/proc/" + std::to_string (::getpid()) + "/fd/" + std::to_string (namespaceFd);
}
