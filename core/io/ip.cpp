#include "core/io/ip.h"

#include "core/io/ip_address_type_info.h"
#include "core/object/class_db.h"
#include "core/os/mutex.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/dictionary.h"

#include <atomic>

struct IPResolver {
	struct QueueItem {
		// Read and cleared without the lock (a single aligned word).
		std::atomic<int32_t> status{ IP::RESOLVER_STATUS_NONE };
		List<IPAddress> response;
		String hostname;
		IP::Type type = IP::TYPE_NONE;
		// Bumped at every queueing, so a lookup that finishes after its slot was
		// erased and reused cannot answer the new request.
		uint32_t generation = 0;

		void clear() {
			status.store(IP::RESOLVER_STATUS_NONE);
			response.clear();
			type = IP::TYPE_NONE;
			hostname = "";
		}
	};

	Mutex mutex;
	Semaphore sem;
	Thread thread;
	SafeFlag thread_abort;
	std::atomic<bool> thread_running{ false };

	QueueItem queue[IP::RESOLVER_MAX_QUERIES];
	HashMap<String, List<IPAddress>> cache;

	IP::ResolverID find_empty_id() const {
		for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
			if (queue[i].status.load() == IP::RESOLVER_STATUS_NONE) {
				return i;
			}
		}
		return IP::RESOLVER_INVALID_ID;
	}
};

IP *IP::singleton = nullptr;
IP *(*IP::_create)() = nullptr;

String IP::_cache_key(const String &p_hostname, Type p_type) {
	return String::num_int64(p_type) + p_hostname;
}

static String _too_many_queries_msg(int p_id) {
	return vformat("Too many concurrent DNS resolver queries (%d, but should be %d at most). Try performing less network requests at once.", p_id, IP::RESOLVER_MAX_QUERIES);
}

void IP::_resolve_queue() {
	for (int i = 0; i < RESOLVER_MAX_QUERIES; i++) {
		if (resolver->thread_abort.is_set()) {
			return;
		}
		IPResolver::QueueItem &item = resolver->queue[i];
		if (item.status.load() != RESOLVER_STATUS_WAITING) {
			continue;
		}

		String hostname;
		Type type;
		uint32_t generation;
		{
			MutexLock lock(resolver->mutex);
			hostname = item.hostname;
			type = item.type;
			generation = item.generation;
		}

		List<IPAddress> response;
		lookup_hostname(response, hostname, type);

		MutexLock lock(resolver->mutex);
		// Erased (and perhaps queued again for another name) while the lookup ran: drop it.
		if (item.status.load() != RESOLVER_STATUS_WAITING || item.generation != generation) {
			continue;
		}
		if (!response.is_empty()) {
			resolver->cache[_cache_key(hostname, type)] = response;
		}
		item.response = response;
		item.status.store(response.is_empty() ? RESOLVER_STATUS_ERROR : RESOLVER_STATUS_DONE);
	}
}

void IP::_resolver_thread_loop(void *p_self) {
	IP *ip = static_cast<IP *>(p_self);
	while (!ip->resolver->thread_abort.is_set()) {
		ip->resolver->sem.wait();
		if (ip->resolver->thread_abort.is_set()) {
			break;
		}
		ip->_resolve_queue();
	}
}

PackedStringArray IP::resolve_hostname_addresses(const String &p_hostname, Type p_type) {
	List<IPAddress> res;
	const String key = _cache_key(p_hostname, p_type);

	resolver->mutex.lock();
	if (resolver->cache.has(key)) {
		res = resolver->cache[key];
	} else {
		// The lookup blocks: never hold the lock across it.
		resolver->mutex.unlock();
		lookup_hostname(res, p_hostname, p_type);
		resolver->mutex.lock();
		if (!res.is_empty()) {
			resolver->cache[key] = res;
		}
	}
	resolver->mutex.unlock();

	PackedStringArray result;
	for (const IPAddress &E : res) {
		result.push_back(String(E));
	}
	return result;
}

IPAddress IP::resolve_hostname(const String &p_hostname, Type p_type) {
	const PackedStringArray addresses = resolve_hostname_addresses(p_hostname, p_type);
	return addresses.is_empty() ? IPAddress() : IPAddress(addresses[0]);
}

IP::ResolverID IP::resolve_hostname_queue_item(const String &p_hostname, Type p_type) {
	MutexLock lock(resolver->mutex);

	const ResolverID id = resolver->find_empty_id();
	if (id == RESOLVER_INVALID_ID) {
		WARN_PRINT("Out of resolver queries");
		return id;
	}

	IPResolver::QueueItem &item = resolver->queue[id];
	const String key = _cache_key(p_hostname, p_type);
	item.hostname = p_hostname;
	item.type = p_type;
	item.generation++;
	if (resolver->cache.has(key)) {
		item.response = resolver->cache[key];
		item.status.store(RESOLVER_STATUS_DONE);
	} else {
		item.response = List<IPAddress>();
		item.status.store(RESOLVER_STATUS_WAITING);
		if (resolver->thread_running) {
			resolver->sem.post();
		} else {
			_resolve_queue();
		}
	}
	return id;
}

IP::ResolverStatus IP::get_resolve_item_status(ResolverID p_id) const {
	ERR_FAIL_INDEX_V_MSG(p_id, IP::RESOLVER_MAX_QUERIES, IP::RESOLVER_STATUS_NONE, _too_many_queries_msg(p_id));

	const ResolverStatus res = (ResolverStatus)resolver->queue[p_id].status.load();
	if (res == RESOLVER_STATUS_NONE) {
		ERR_PRINT("Condition status == IP::RESOLVER_STATUS_NONE");
		return RESOLVER_STATUS_NONE;
	}
	return res;
}

IPAddress IP::get_resolve_item_address(ResolverID p_id) const {
	ERR_FAIL_INDEX_V_MSG(p_id, IP::RESOLVER_MAX_QUERIES, IPAddress(), _too_many_queries_msg(p_id));

	MutexLock lock(resolver->mutex);
	const IPResolver::QueueItem &item = resolver->queue[p_id];
	if (item.status.load() != RESOLVER_STATUS_DONE) {
		ERR_PRINT(vformat("Resolve of '%s' didn't complete yet.", item.hostname));
		return IPAddress();
	}

	for (const IPAddress &E : item.response) {
		if (E.is_valid()) {
			return E;
		}
	}
	return IPAddress();
}

Array IP::get_resolve_item_addresses(ResolverID p_id) const {
	ERR_FAIL_INDEX_V_MSG(p_id, IP::RESOLVER_MAX_QUERIES, Array(), _too_many_queries_msg(p_id));

	MutexLock lock(resolver->mutex);
	const IPResolver::QueueItem &item = resolver->queue[p_id];
	if (item.status.load() != RESOLVER_STATUS_DONE) {
		ERR_PRINT(vformat("Resolve of '%s' didn't complete yet.", item.hostname));
		return Array();
	}

	Array result;
	for (const IPAddress &E : item.response) {
		if (E.is_valid()) {
			result.push_back(String(E));
		}
	}
	return result;
}

void IP::erase_resolve_item(ResolverID p_id) {
	ERR_FAIL_INDEX_MSG(p_id, IP::RESOLVER_MAX_QUERIES, _too_many_queries_msg(p_id));

	resolver->queue[p_id].status.store(RESOLVER_STATUS_NONE);
}

void IP::clear_cache(const String &p_hostname) {
	MutexLock lock(resolver->mutex);

	if (p_hostname.is_empty()) {
		resolver->cache.clear();
	} else {
		resolver->cache.erase(_cache_key(p_hostname, IP::TYPE_NONE));
		resolver->cache.erase(_cache_key(p_hostname, IP::TYPE_IPV4));
		resolver->cache.erase(_cache_key(p_hostname, IP::TYPE_IPV6));
		resolver->cache.erase(_cache_key(p_hostname, IP::TYPE_ANY));
	}
}

PackedStringArray IP::_get_local_addresses() const {
	PackedStringArray addresses;
	List<IPAddress> ip_addresses;
	get_local_addresses(&ip_addresses);
	for (const IPAddress &E : ip_addresses) {
		addresses.push_back(String(E));
	}
	return addresses;
}

Array IP::_get_local_interfaces() const {
	Array results;
	HashMap<String, InterfaceInfo> interfaces;
	get_local_interfaces(&interfaces);
	for (KeyValue<String, InterfaceInfo> &E : interfaces) {
		InterfaceInfo &c = E.value;
		Dictionary rc;
		rc["name"] = c.name;
		rc["friendly"] = c.name_friendly;
		rc["index"] = c.index;

		Array ips;
		for (const IPAddress &F : c.ip_addresses) {
			ips.push_back(String(F));
		}
		rc["addresses"] = ips;

		results.push_back(rc);
	}
	return results;
}

void IP::get_local_addresses(List<IPAddress> *r_addresses) const {
	HashMap<String, InterfaceInfo> interfaces;
	get_local_interfaces(&interfaces);
	for (const KeyValue<String, InterfaceInfo> &E : interfaces) {
		for (const IPAddress &F : E.value.ip_addresses) {
			r_addresses->push_back(F);
		}
	}
}

bool IP::is_resolver_thread_running() const {
	return resolver->thread_running;
}

void IP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("resolve_hostname", "host", "ip_type"), &IP::resolve_hostname, DEFVAL(IP::TYPE_ANY));
	ClassDB::bind_method(D_METHOD("resolve_hostname_addresses", "host", "ip_type"), &IP::resolve_hostname_addresses, DEFVAL(IP::TYPE_ANY));
	ClassDB::bind_method(D_METHOD("resolve_hostname_queue_item", "host", "ip_type"), &IP::resolve_hostname_queue_item, DEFVAL(IP::TYPE_ANY));
	ClassDB::bind_method(D_METHOD("get_resolve_item_status", "id"), &IP::get_resolve_item_status);
	ClassDB::bind_method(D_METHOD("get_resolve_item_address", "id"), &IP::get_resolve_item_address);
	ClassDB::bind_method(D_METHOD("get_resolve_item_addresses", "id"), &IP::get_resolve_item_addresses);
	ClassDB::bind_method(D_METHOD("erase_resolve_item", "id"), &IP::erase_resolve_item);
	ClassDB::bind_method(D_METHOD("get_local_addresses"), &IP::_get_local_addresses);
	ClassDB::bind_method(D_METHOD("get_local_interfaces"), &IP::_get_local_interfaces);
	ClassDB::bind_method(D_METHOD("clear_cache", "hostname"), &IP::clear_cache, DEFVAL(""));

	const StringName cls = get_class_static();
	ClassDB::bind_integer_constant(cls, StringName(), "RESOLVER_MAX_QUERIES", RESOLVER_MAX_QUERIES);
	ClassDB::bind_integer_constant(cls, StringName(), "RESOLVER_INVALID_ID", RESOLVER_INVALID_ID);

	const StringName status("ResolverStatus");
	ClassDB::bind_integer_constant(cls, status, "RESOLVER_STATUS_NONE", RESOLVER_STATUS_NONE);
	ClassDB::bind_integer_constant(cls, status, "RESOLVER_STATUS_WAITING", RESOLVER_STATUS_WAITING);
	ClassDB::bind_integer_constant(cls, status, "RESOLVER_STATUS_DONE", RESOLVER_STATUS_DONE);
	ClassDB::bind_integer_constant(cls, status, "RESOLVER_STATUS_ERROR", RESOLVER_STATUS_ERROR);

	const StringName type("Type");
	ClassDB::bind_integer_constant(cls, type, "TYPE_NONE", TYPE_NONE);
	ClassDB::bind_integer_constant(cls, type, "TYPE_IPV4", TYPE_IPV4);
	ClassDB::bind_integer_constant(cls, type, "TYPE_IPV6", TYPE_IPV6);
	ClassDB::bind_integer_constant(cls, type, "TYPE_ANY", TYPE_ANY);
}

IP *IP::create() {
	ERR_FAIL_COND_V_MSG(singleton, nullptr, "IP singleton already exists.");
	ERR_FAIL_NULL_V(_create, nullptr);
	return _create();
}

IP::IP() {
	singleton = this;
	resolver = memnew(IPResolver);
	resolver->thread.start(_resolver_thread_loop, this);
	resolver->thread_running = resolver->thread.is_started();
}

void IP::_stop_resolver_thread() {
	if (resolver->thread_running) {
		resolver->thread_abort.set();
		resolver->sem.post();
		resolver->thread.wait_to_finish();
		resolver->thread_running = false;
	}
}

IP::~IP() {
	_stop_resolver_thread();
	memdelete(resolver);
	if (singleton == this) {
		singleton = nullptr;
	}
}
