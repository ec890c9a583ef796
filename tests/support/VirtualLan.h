#pragma once

#include <functional>
#include <string>
#include <vector>

// A private network for one test. The constructing thread moves into a fresh network
// namespace, "the computer", which has nothing but loopback. Subnets are bridges in the
// computer carrying one of its addresses; hosts are namespaces of their own, each wired to
// a subnet's bridge (or, for a routed host, straight to the computer) by a veth pair, so
// datagrams really travel between namespaces. Threads and sockets that the constructing
// thread makes afterwards belong to the computer; code run through inside() makes them in
// a host.
//
// The destructor returns the thread to the namespace it came from. The namespaces, their
// interfaces and bridges vanish when their last socket and thread have gone.
class VirtualLan
{
public:
    VirtualLan();
    ~VirtualLan();

    VirtualLan (const VirtualLan&) = delete;
    VirtualLan& operator= (const VirtualLan&) = delete;

    // Whether every step so far worked; error() says what failed first.
    bool ok() const                  { return failure.empty(); }
    const std::string& error() const { return failure; }

    // A bridge in the computer, with the computer's address on it, e.g. "10.61.1.1/24".
    // Returns the subnet's number.
    int addSubnet (const std::string& computerAddressWithPrefix);

    // A host in its own namespace on a subnet, e.g. "10.61.1.10/24". Returns its number.
    int addHost (int subnet, const std::string& addressWithPrefix);

    // A host that the computer reaches by a route of its own, on a link that gives the
    // computer no address (so no interface row and no broadcast address of the computer
    // leads there). Returns its number.
    int addRoutedHost (const std::string& address);

    // Runs the function with the calling thread inside the host's namespace.
    void inside (int host, const std::function<void()>& function);

private:
    int makeNamespace();
    void runIn (int namespaceFd, const std::string& commands);
    std::string pathOf (int namespaceFd) const;
    static std::string waitFor (const std::string& check);
    int addHostNamespace (const std::string& bridge, const std::string& hostSide);

    int original = -1;
    int computer = -1;
    int subnets = 0;
    std::vector<int> hosts;
    std::string failure;
};
