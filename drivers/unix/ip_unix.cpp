#include "drivers/unix/ip_unix.h"

#include "core/string/print_string.h"

#include <arpa/inet.h>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

static IPAddress _sockaddr2ip(const struct sockaddr *p_addr) {
	IPAddress ip;

	if (p_addr->sa_family == AF_INET) {
		const struct sockaddr_in *addr = (const struct sockaddr_in *)p_addr;
		ip.set_ipv4((const uint8_t *)&(addr->sin_addr));
	} else if (p_addr->sa_family == AF_INET6) {
		const struct sockaddr_in6 *addr6 = (const struct sockaddr_in6 *)p_addr;
		ip.set_ipv6(addr6->sin6_addr.s6_addr);
	}

	return ip;
}

void IP_Unix::lookup_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const {
	struct addrinfo hints;
	struct addrinfo *result = nullptr;

	memset(&hints, 0, sizeof(struct addrinfo));
	if (p_type == TYPE_IPV4) {
		hints.ai_family = AF_INET;
	} else if (p_type == TYPE_IPV6) {
		hints.ai_family = AF_INET6;
	} else {
		// No address-configuration filter: on a host with only loopback it would hide "localhost".
		hints.ai_family = AF_UNSPEC;
	}
	// One entry per address rather than one per socket type.
	hints.ai_socktype = SOCK_STREAM;

	const CharString host = p_hostname.utf8();
	int s = getaddrinfo(host.get_data(), nullptr, &hints, &result);
	if (s != 0) {
		print_verbose("getaddrinfo failed! Cannot resolve hostname.");
		return;
	}

	if (result == nullptr || result->ai_addr == nullptr) {
		print_verbose("Invalid response from getaddrinfo.");
		if (result) {
			freeaddrinfo(result);
		}
		return;
	}

	for (struct addrinfo *next = result; next; next = next->ai_next) {
		if (next->ai_addr == nullptr) {
			continue;
		}
		const IPAddress ip = _sockaddr2ip(next->ai_addr);
		if (ip.is_valid() && !r_addresses.find(ip)) {
			r_addresses.push_back(ip);
		}
	}

	freeaddrinfo(result);
}

void IP_Unix::get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const {
	struct ifaddrs *ifAddrStruct = nullptr;
	int family;

	if (getifaddrs(&ifAddrStruct) != 0) {
		ERR_PRINT("getifaddrs failed.");
		return;
	}

	for (struct ifaddrs *ifa = ifAddrStruct; ifa != nullptr; ifa = ifa->ifa_next) {
		if (!ifa->ifa_addr) {
			continue;
		}

		family = ifa->ifa_addr->sa_family;

		if (family != AF_INET && family != AF_INET6) {
			continue;
		}

		const String name = String::utf8(ifa->ifa_name);
		HashMap<String, InterfaceInfo>::Iterator E = r_interfaces->find(name);
		if (!E) {
			InterfaceInfo info;
			info.name = name;
			info.name_friendly = name;
			info.index = String::num_int64(if_nametoindex(ifa->ifa_name));
			E = r_interfaces->insert(name, info);
			ERR_CONTINUE(!E);
		}

		InterfaceInfo &info = E->value;
		info.ip_addresses.push_back(_sockaddr2ip(ifa->ifa_addr));
	}

	freeifaddrs(ifAddrStruct);
}

IP *IP_Unix::_create_unix() {
	return memnew(IP_Unix);
}

void IP_Unix::make_default() {
	IP::set_create_func(_create_unix);
}

void IP_Unix::cleanup() {
	IP::set_create_func(nullptr);
}
