#include "core/io/ip.h"
#include "core/object/class_db.h"
#include "core/variant/dictionary.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

// Answers from a fixed table and counts lookups. Lookups of "slow" wait until released.
class FakeIP : public IP {
public:
	std::map<std::string, std::vector<std::string>> table;
	mutable std::atomic<int> lookups{ 0 };
	mutable std::atomic<bool> slow_entered{ false };
	std::atomic<bool> slow_release{ false };
	mutable std::mutex table_lock;

	~FakeIP() {
		slow_release = true;
		_stop_resolver_thread();
	}

	void lookup_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		lookups++;
		const std::string host = S(p_hostname);
		if (host == "slow") {
			slow_entered = true;
			for (int i = 0; i < 5000 && !slow_release; i++) {
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
		}
		std::lock_guard<std::mutex> guard(table_lock);
		auto it = table.find(host + "/" + std::to_string((int)p_type));
		if (it == table.end()) {
			it = table.find(host);
		}
		if (it == table.end()) {
			return;
		}
		for (const std::string &a : it->second) {
			r_addresses.push_back(IPAddress(String(a.c_str())));
		}
	}

	void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const override {
		const char *names[2] = { "lo", "eth0" };
		const char *addresses[2][2] = { { "127.0.0.1", "0:0:0:0:0:0:0:1" }, { "10.0.0.5", nullptr } };
		for (int i = 0; i < 2; i++) {
			InterfaceInfo info;
			info.name = names[i];
			info.name_friendly = String(names[i]) + " (friendly)";
			info.index = String::num_int64(i + 1);
			for (const char *a : addresses[i]) {
				if (a) {
					info.ip_addresses.push_back(IPAddress(String(a)));
				}
			}
			r_interfaces->insert(info.name, info);
		}
	}
};

class IPTest : public testing::Test {
protected:
	FakeIP *ip = nullptr;

	void SetUp() override {
		if (!ClassDB::class_exists("IP")) {
			ClassDB::register_abstract_class<IP>();
		}
		ip = memnew(FakeIP);
		ip->table["example.org"] = { "10.1.2.3", "10.1.2.4", "0:0:0:0:0:0:0:5" };
		ip->table["example.org/1"] = { "10.1.2.3", "10.1.2.4" };
		ip->table["one.test"] = { "192.168.0.1" };
	}
	void TearDown() override {
		ip->slow_release = true;
		memdelete(ip);
	}

	// Bounded wait for a queued request to leave the waiting state.
	IP::ResolverStatus wait_done(IP::ResolverID p_id) {
		IP::ResolverStatus st = IP::RESOLVER_STATUS_WAITING;
		for (int i = 0; i < 2000; i++) {
			st = ip->get_resolve_item_status(p_id);
			if (st != IP::RESOLVER_STATUS_WAITING) {
				break;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		return st;
	}
};

TEST_F(IPTest, BlockingLookupsAreCachedPerTypeAndName) {
	EXPECT_TRUE(ip->is_resolver_thread_running());
	EXPECT_EQ(IP::get_singleton(), ip);

	const PackedStringArray all = ip->resolve_hostname_addresses("example.org");
	ASSERT_EQ(all.size(), 3);
	EXPECT_EQ(S(all[0]), "10.1.2.3");
	EXPECT_EQ(S(all[2]), "0:0:0:0:0:0:0:5");
	EXPECT_EQ(ip->lookups, 1);

	EXPECT_EQ(S(String(ip->resolve_hostname("example.org"))), "10.1.2.3");
	EXPECT_EQ(ip->lookups, 1);

	// Another family is another cache entry.
	EXPECT_EQ(ip->resolve_hostname_addresses("example.org", IP::TYPE_IPV4).size(), 2);
	EXPECT_EQ(ip->lookups, 2);
	EXPECT_EQ(ip->resolve_hostname_addresses("example.org", IP::TYPE_IPV4).size(), 2);
	EXPECT_EQ(ip->lookups, 2);

	// Failures are never cached.
	for (int i = 0; i < 2; i++) {
		EXPECT_TRUE(ip->resolve_hostname_addresses("nowhere").is_empty());
		EXPECT_FALSE(ip->resolve_hostname("nowhere").is_valid());
	}
	EXPECT_EQ(ip->lookups, 6);
}

TEST_F(IPTest, QueuedLookupsRunOnTheResolverThread) {
	const IP::ResolverID id = ip->resolve_hostname_queue_item("example.org");
	EXPECT_EQ(id, 0);
	EXPECT_EQ(wait_done(id), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(S(String(ip->get_resolve_item_address(id))), "10.1.2.3");
	const Array addresses = ip->get_resolve_item_addresses(id);
	ASSERT_EQ(addresses.size(), 3);
	EXPECT_EQ(S(addresses[1]), "10.1.2.4");

	// A second request for the cached name finishes at once, without a lookup.
	const int before = ip->lookups;
	const IP::ResolverID again = ip->resolve_hostname_queue_item("example.org");
	EXPECT_EQ(again, 1);
	EXPECT_EQ(ip->get_resolve_item_status(again), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(ip->lookups, before);

	ip->erase_resolve_item(id);
	EXPECT_EQ(ip->resolve_hostname_queue_item("one.test"), 0);
}

TEST_F(IPTest, UnresolvableQueuedNameEndsInError) {
	const IP::ResolverID id = ip->resolve_hostname_queue_item("nowhere");
	EXPECT_EQ(wait_done(id), IP::RESOLVER_STATUS_ERROR);

	ErrorCapture errors;
	EXPECT_FALSE(ip->get_resolve_item_address(id).is_valid());
	EXPECT_TRUE(ip->get_resolve_item_addresses(id).is_empty());
	ASSERT_EQ(errors.count(), 2u);
	EXPECT_EQ(errors.errors[0].error, "Resolve of 'nowhere' didn't complete yet.");
	EXPECT_EQ(errors.errors[1].error, "Resolve of 'nowhere' didn't complete yet.");
}

TEST_F(IPTest, IdsOutsideTheQueueAreRefused) {
	const std::string msg_fmt = "Too many concurrent DNS resolver queries (%d, but should be 256 at most). Try performing less network requests at once.";
	for (int id : { -1, 256, 100000 }) {
		SCOPED_TRACE(id);
		std::string msg = msg_fmt;
		msg.replace(msg.find("%d"), 2, std::to_string(id));
		const std::string index_error = "Index p_id = " + std::to_string(id) + " is out of bounds (IP::RESOLVER_MAX_QUERIES = 256).";

		ErrorCapture errors;
		EXPECT_EQ(ip->get_resolve_item_status(id), IP::RESOLVER_STATUS_NONE);
		EXPECT_FALSE(ip->get_resolve_item_address(id).is_valid());
		EXPECT_TRUE(ip->get_resolve_item_addresses(id).is_empty());
		ip->erase_resolve_item(id);
		ASSERT_EQ(errors.count(), 4u);
		for (const CapturedError &e : errors.errors) {
			EXPECT_EQ(e.error, index_error);
			EXPECT_EQ(e.message, msg);
		}
	}

	ErrorCapture errors;
	EXPECT_EQ(ip->get_resolve_item_status(7), IP::RESOLVER_STATUS_NONE);
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.last().error, "Condition status == IP::RESOLVER_STATUS_NONE");
}

TEST_F(IPTest, QueueHoldsAtMost256Requests) {
	ip->resolve_hostname("one.test"); // cached: queued requests finish at once
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
		ASSERT_EQ(ip->resolve_hostname_queue_item("one.test"), i);
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(ip->resolve_hostname_queue_item("one.test"), IP::RESOLVER_INVALID_ID);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "Out of resolver queries");
		EXPECT_EQ(errors.last().type, ERR_HANDLER_WARNING);
	}
	ip->erase_resolve_item(200);
	ip->erase_resolve_item(17);
	EXPECT_EQ(ip->resolve_hostname_queue_item("one.test"), 17);
	EXPECT_EQ(ip->resolve_hostname_queue_item("one.test"), 200);
}

TEST_F(IPTest, ClearCacheForOneHostOrAll) {
	ip->resolve_hostname("example.org");
	ip->resolve_hostname("example.org", IP::TYPE_IPV4);
	ip->resolve_hostname("one.test");
	ASSERT_EQ(ip->lookups, 3);

	ip->clear_cache("example.org");
	ip->resolve_hostname("one.test");
	EXPECT_EQ(ip->lookups, 3);
	ip->resolve_hostname("example.org");
	ip->resolve_hostname("example.org", IP::TYPE_IPV4);
	EXPECT_EQ(ip->lookups, 5);

	ip->clear_cache();
	ip->resolve_hostname("one.test");
	ip->resolve_hostname("example.org");
	EXPECT_EQ(ip->lookups, 7);
}

// A slot erased and reused while its old lookup runs must answer the new request.
TEST_F(IPTest, ErasedSlotDoesNotTakeAStaleAnswer) {
	ip->table["slow"] = { "1.1.1.1" };
	const IP::ResolverID first = ip->resolve_hostname_queue_item("slow");
	for (int i = 0; i < 2000 && !ip->slow_entered; i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	ASSERT_TRUE(ip->slow_entered);
	ip->erase_resolve_item(first);
	const IP::ResolverID second = ip->resolve_hostname_queue_item("one.test");
	ASSERT_EQ(second, first);
	ip->slow_release = true;

	EXPECT_EQ(wait_done(second), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(S(String(ip->get_resolve_item_address(second))), "192.168.0.1");
}

TEST_F(IPTest, LocalInterfacesAndAddressesInListingOrder) {
	List<IPAddress> local;
	ip->get_local_addresses(&local);
	std::vector<std::string> texts;
	for (const IPAddress &a : local) {
		texts.push_back(S(String(a)));
	}
	EXPECT_EQ(texts, (std::vector<std::string>{ "127.0.0.1", "0:0:0:0:0:0:0:1", "10.0.0.5" }));

	const PackedStringArray scripted = ip->call("get_local_addresses");
	EXPECT_EQ(scripted.size(), 3);

	const Array interfaces = ip->call("get_local_interfaces");
	ASSERT_EQ(interfaces.size(), 2);
	const Dictionary lo = interfaces[0];
	EXPECT_EQ(S(lo["name"]), "lo");
	EXPECT_EQ(S(lo["friendly"]), "lo (friendly)");
	EXPECT_EQ(S(lo["index"]), "1");
	const Array lo_addresses = lo["addresses"];
	ASSERT_EQ(lo_addresses.size(), 2);
	EXPECT_EQ(S(lo_addresses[0]), "127.0.0.1");
	const Dictionary eth = interfaces[1];
	EXPECT_EQ(S(eth["name"]), "eth0");
}

TEST_F(IPTest, ScriptFormsUseTextAddresses) {
	EXPECT_EQ(S(ip->call("resolve_hostname", "one.test")), "192.168.0.1");
	const PackedStringArray v4 = ip->call("resolve_hostname_addresses", "example.org", IP::TYPE_IPV4);
	EXPECT_EQ(v4.size(), 2);
	const int id = ip->call("resolve_hostname_queue_item", "one.test");
	EXPECT_EQ((int)ip->call("get_resolve_item_status", id), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(S(ip->call("get_resolve_item_address", id)), "192.168.0.1");
}

TEST_F(IPTest, CreateNeedsAHookAndNoInstance) {
	{
		ErrorCapture errors;
		EXPECT_EQ(IP::create(), nullptr);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().message, "IP singleton already exists.");
	}
	memdelete(ip);
	ip = nullptr;
	EXPECT_EQ(IP::get_singleton(), nullptr);
	{
		ErrorCapture errors;
		EXPECT_EQ(IP::create(), nullptr);
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.last().error, "Parameter \"_create\" is null.");
	}
	IP::set_create_func([]() -> IP * { return memnew(FakeIP); });
	ip = static_cast<FakeIP *>(IP::create());
	IP::set_create_func(nullptr);
	ASSERT_NE(ip, nullptr);
	EXPECT_EQ(IP::get_singleton(), ip);
}

} // namespace
