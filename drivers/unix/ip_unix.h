#pragma once

// Host-name lookup and interface listing through getaddrinfo and getifaddrs.

#include "core/io/ip.h"

class IP_Unix : public IP {
	ZVCLASS(IP_Unix, IP);

	static IP *_create_unix();

public:
	virtual void lookup_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const override;
	virtual void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const override;

	// Installs (and clears) the creation hook of IP.
	static void make_default();
	static void cleanup();

	IP_Unix() {}
	~IP_Unix() { _stop_resolver_thread(); }
};
