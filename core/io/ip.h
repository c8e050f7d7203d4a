#pragma once

// The engine's host-name resolver and local-network inventory. Lookups run either
// on the caller's thread or, queued, on one resolver thread that lives with the
// singleton; successful answers are cached per address family and host name.
// The lookup itself and the interface listing come from the platform subclass.

#include "core/io/ip_address.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

struct IPResolver;

class IP : public Object {
	ZVCLASS(IP, Object);

public:
	enum ResolverStatus {
		RESOLVER_STATUS_NONE,
		RESOLVER_STATUS_WAITING,
		RESOLVER_STATUS_DONE,
		RESOLVER_STATUS_ERROR,
	};

	// Fixed width: values from scripts or callers may lie outside the named ones and are checked.
	enum Type : int32_t {
		TYPE_NONE = 0,
		TYPE_IPV4 = 1,
		TYPE_IPV6 = 2,
		TYPE_ANY = 3,
	};

	enum {
		RESOLVER_MAX_QUERIES = 256,
		RESOLVER_INVALID_ID = -1
	};

	typedef int ResolverID;

	// One local network interface as the platform reports it.
	struct InterfaceInfo {
		String name;
		String name_friendly;
		String index;
		List<IPAddress> ip_addresses;
	};

private:
	IPResolver *resolver = nullptr;

	static void _resolver_thread_loop(void *p_self);
	void _resolve_queue();
	static String _cache_key(const String &p_hostname, Type p_type);

protected:
	static IP *singleton;
	static IP *(*_create)();

	static void _bind_methods();

	PackedStringArray _get_local_addresses() const;
	Array _get_local_interfaces() const;

	// Stops the resolver thread. A platform subclass calls it from its destructor,
	// so no lookup can still be running in it once its part of the object is gone.
	void _stop_resolver_thread();

public:
	IPAddress resolve_hostname(const String &p_hostname, Type p_type = TYPE_ANY);
	PackedStringArray resolve_hostname_addresses(const String &p_hostname, Type p_type = TYPE_ANY);
	ResolverID resolve_hostname_queue_item(const String &p_hostname, Type p_type = TYPE_ANY);
	ResolverStatus get_resolve_item_status(ResolverID p_id) const;
	IPAddress get_resolve_item_address(ResolverID p_id) const;
	Array get_resolve_item_addresses(ResolverID p_id) const;
	void erase_resolve_item(ResolverID p_id);
	void clear_cache(const String &p_hostname = "");

	// Appends the addresses of every local interface, interfaces in map order.
	virtual void get_local_addresses(List<IPAddress> *r_addresses) const;
	// The blocking platform lookup: appends each distinct valid address, nothing on failure.
	virtual void lookup_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const = 0;
	// Fills the map (kept in insertion order) from interface name to its description.
	virtual void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const = 0;

	// Whether the resolver thread is running (queued lookups then happen on it).
	bool is_resolver_thread_running() const;

	static IP *get_singleton() { return singleton; }
	// A new instance through the platform hook; null when one exists or no hook is set.
	static IP *create();
	// The platform installs (and at shut-down clears, with null) its creation hook.
	static void set_create_func(IP *(*p_func)()) { _create = p_func; }

	IP();
	~IP();
};
