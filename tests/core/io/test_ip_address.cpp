#include "core/io/ip_address.h"
#include "core/variant/variant.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string S(const String &p_s) {
	return p_s.utf8().get_data();
}

std::vector<std::string> messages(const ErrorCapture &p_capture) {
	std::vector<std::string> ret;
	for (const CapturedError &e : p_capture.errors) {
		ret.push_back(e.message);
	}
	return ret;
}

struct ParseCase {
	const char *text;
	bool valid;
	bool wildcard;
	bool ipv4;
	const char *printed;
	std::vector<std::string> errors;
};

const ParseCase parse_cases[] = {
	// IPv4.
	{ "1.2.3.4", true, false, true, "1.2.3.4", {} },
	{ "255.255.255.255", true, false, true, "255.255.255.255", {} },
	{ "300.1.1.1", true, false, true, "44.1.1.1", {} },
	{ "256.0.0.1", true, false, true, "0.0.0.1", {} },
	{ "a.b.c.d", true, false, true, "0.0.0.0", {} },
	{ "1.2.3", false, false, false, "", { "Invalid IP address." } },
	{ "1.2.3.4.5", false, false, false, "", { "Invalid IP address." } },
	{ "", false, false, false, "", { "Invalid IP address." } },
	{ "localhost", false, false, false, "", { "Invalid IP address." } },
	// Wildcard.
	{ "*", false, true, false, "*", {} },
	{ "**", false, false, false, "", { "Invalid IP address." } },
	// IPv6 with and without compression.
	{ "::1", true, false, false, "0:0:0:0:0:0:0:1", {} },
	{ "1::", true, false, false, "1:0:0:0:0:0:0:0", {} },
	{ "::", true, false, false, "0:0:0:0:0:0:0:0", {} },
	{ "2001:db8::8a2e:370:7334", true, false, false, "2001:db8:0:0:0:8a2e:370:7334", {} },
	{ "1:2:3:4:5:6:7:8", true, false, false, "1:2:3:4:5:6:7:8", {} },
	{ "fe80:0000:0000:0000:0204:61ff:fe9d:f156", true, false, false, "fe80:0:0:0:204:61ff:fe9d:f156", {} },
	{ "ABCD::", true, false, false, "abcd:0:0:0:0:0:0:0", {} },
	{ "abcd::", true, false, false, "abcd:0:0:0:0:0:0:0", {} },
	{ "12345::", true, false, false, "1234:0:0:0:0:0:0:0", {} },
	{ "1:2", true, false, false, "1:2:0:0:0:0:0:0", {} },
	// Embedded IPv4.
	{ "::ffff:192.168.1.2", true, false, true, "192.168.1.2", {} },
	{ "0:0:0:0:0:ffff:192.168.1.2", true, false, true, "192.168.1.2", {} },
	{ "::1.2.3.4", true, false, false, "0:0:0:0:0:0:102:304", {} },
	{ "::ffff:1.2.3", true, false, true, "0.0.0.0", { "Invalid IP address string: 1.2.3." } },
	// Bad characters: nothing written, yet the value counts as valid.
	{ "fe80::1%3", true, false, false, "0:0:0:0:0:0:0:0", { "Invalid character in IPv6 address: fe80::1%3." } },
	{ "1:g::", true, false, false, "0:0:0:0:0:0:0:0", { "Invalid character in IPv6 address: 1:g::." } },
	{ " ::1", true, false, false, "0:0:0:0:0:0:0:0", { "Invalid character in IPv6 address:  ::1." } },
	// A dotted group that is not the tail: that group stays zero, the rest goes on.
	{ "1.2::3", true, false, false, "0:0:0:0:0:0:0:0", { "Invalid character in IPv6 address: 1.2::3.", "Invalid IP address string: 3." } },
	// Too many groups or double colons: never written past the 16 bytes.
	{ "1:2:3:4:5:6:7:8:9", true, false, false, "0:0:0:0:0:0:0:0", { "Invalid IPv6 address: 1:2:3:4:5:6:7:8:9." } },
	{ "1:2:3:4:5:6:7:8::", true, false, false, "0:0:0:0:0:0:0:0", { "Invalid IPv6 address: 1:2:3:4:5:6:7:8::." } },
	{ ":::", true, false, false, "0:0:0:0:0:0:0:0", { "Invalid IPv6 address: :::." } },
	{ "1::2::3", true, false, false, "1:0:0:0:0:0:2:0", { "Invalid IPv6 address: 1::2::3." } },
	{ "1:2:3:4:5:6:7:1.2.3.4", true, false, false, "1:2:3:4:5:6:7:0", { "Invalid IPv6 address: 1:2:3:4:5:6:7:1.2.3.4." } },
};

void PrintTo(const ParseCase &p_case, std::ostream *p_os) {
	*p_os << '"' << p_case.text << '"';
}

class IPAddressParse : public testing::TestWithParam<ParseCase> {};

TEST_P(IPAddressParse, ParsesAndPrints) {
	const ParseCase &c = GetParam();
	ErrorCapture capture;
	const IPAddress ip{ String(c.text) };
	EXPECT_EQ(ip.is_valid(), c.valid);
	EXPECT_EQ(ip.is_wildcard(), c.wildcard);
	EXPECT_EQ(ip.is_ipv4(), c.ipv4);
	EXPECT_EQ(S(String(ip)), c.printed);
	EXPECT_EQ(messages(capture), c.errors);
}

INSTANTIATE_TEST_SUITE_P(Table, IPAddressParse, testing::ValuesIn(parse_cases));

TEST(IPAddress, ErrorReportsNameTheirCondition) {
	{
		ErrorCapture capture;
		IPAddress ip(String("1.2.3"));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Method/function failed.");
		EXPECT_EQ(capture.last().message, "Invalid IP address.");
	}
	{
		ErrorCapture capture;
		IPAddress ip(String("::ffff:1.2"));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().error, "Condition \"slices != 4\" is true.");
		EXPECT_EQ(capture.last().message, "Invalid IP address string: 1.2.");
		EXPECT_NE(capture.last().function.find("_parse_ipv4"), std::string::npos);
	}
	{
		ErrorCapture capture;
		IPAddress ip(String("fe80::1%3"));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_NE(capture.last().function.find("_parse_ipv6"), std::string::npos);
	}
	{
		ErrorCapture capture;
		IPAddress ip(String("1.2::"));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_NE(capture.last().function.find("_parse_hex"), std::string::npos);
	}
}

TEST(IPAddress, BytesOfParsedAddresses) {
	const IPAddress loopback(String("::1"));
	const uint8_t *b = loopback.get_ipv6();
	for (int i = 0; i < 15; i++) {
		EXPECT_EQ(b[i], 0) << i;
	}
	EXPECT_EQ(b[15], 1);

	const IPAddress v4(String("10.20.30.40"));
	const uint8_t expected[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 20, 30, 40 };
	EXPECT_EQ(memcmp(v4.get_ipv6(), expected, 16), 0);
	const uint8_t *four = v4.get_ipv4();
	EXPECT_EQ(four[0], 10);
	EXPECT_EQ(four[3], 40);
}

TEST(IPAddress, EmptyValue) {
	const IPAddress ip;
	EXPECT_FALSE(ip.is_valid());
	EXPECT_FALSE(ip.is_wildcard());
	EXPECT_FALSE(ip.is_ipv4());
	EXPECT_EQ(S(String(ip)), "");
	for (int i = 0; i < 16; i++) {
		EXPECT_EQ(ip.get_ipv6()[i], 0);
	}

	IPAddress wild(String("*"));
	wild.clear();
	EXPECT_FALSE(wild.is_wildcard());
	EXPECT_EQ(S(String(wild)), "");
}

TEST(IPAddress, FourNumberConstructor) {
	EXPECT_TRUE(IPAddress(1, 2, 3, 4, false) == IPAddress(String("1.2.3.4")));
	EXPECT_EQ(S(String(IPAddress(1, 2, 3, 4))), "1.2.3.4");
	// Only the low byte of each number counts for IPv4.
	EXPECT_EQ(S(String(IPAddress(257, 2, 0x1ff, 4))), "1.2.255.4");
	EXPECT_TRUE(IPAddress(0, 0, 0, 1, true) == IPAddress(String("::1")));
	EXPECT_EQ(S(String(IPAddress(0x20010db8, 0, 0xffff, 0x12345678, true))), "2001:db8:0:0:0:ffff:1234:5678");
	// An IPv6 value whose words spell the mapped form is IPv4.
	const IPAddress mapped(0, 0, 0xffff, 0x7f000001, true);
	EXPECT_TRUE(mapped.is_ipv4());
	EXPECT_EQ(S(String(mapped)), "127.0.0.1");
}

TEST(IPAddress, SetAndGetBytes) {
	const uint8_t v4[4] = { 192, 168, 0, 7 };
	IPAddress ip(String("*"));
	ip.set_ipv4(v4);
	EXPECT_TRUE(ip.is_valid());
	EXPECT_FALSE(ip.is_wildcard());
	EXPECT_TRUE(ip.is_ipv4());
	EXPECT_EQ(S(String(ip)), "192.168.0.7");

	const uint8_t v6[16] = { 0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01 };
	ip.set_ipv6(v6);
	EXPECT_FALSE(ip.is_ipv4());
	EXPECT_EQ(S(String(ip)), "fe80:0:0:0:0:0:0:1");
	EXPECT_EQ(memcmp(ip.get_ipv6(), v6, 16), 0);

	ErrorCapture capture;
	const uint8_t *tail = ip.get_ipv4();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().message, "IPv4 requested, but current IP is IPv6.");
	EXPECT_EQ(tail, ip.get_ipv6() + 12);
}

TEST(IPAddress, Equality) {
	const IPAddress a(String("10.0.0.1"));
	const IPAddress a_copy = a;
	const IPAddress b(String("10.0.0.2"));
	EXPECT_TRUE(a == a_copy);
	EXPECT_FALSE(a != a_copy);
	EXPECT_FALSE(a == b);
	EXPECT_TRUE(a != b);
	EXPECT_TRUE(IPAddress(String("::ffff:10.0.0.1")) == a);

	// Values that hold no address equal nothing, not even themselves.
	const IPAddress empty;
	const IPAddress empty_copy = empty;
	EXPECT_FALSE(empty == empty_copy);
	EXPECT_FALSE(empty == empty);
	const IPAddress wild(String("*"));
	EXPECT_FALSE(wild == IPAddress(String("*")));
	EXPECT_FALSE(wild == wild);
	// The empty value and an all-zero valid address share their bytes but differ.
	EXPECT_FALSE(empty == IPAddress(String("::")));
}

TEST(IPAddressVariant, ToVariantIsText) {
	struct Case {
		const char *text;
		const char *expected;
	};
	const Case cases[] = {
		{ "10.0.0.1", "10.0.0.1" },
		{ "::1", "0:0:0:0:0:0:0:1" },
		{ "*", "*" },
	};
	for (const Case &c : cases) {
		const Variant v = IPAddress(String(c.text));
		EXPECT_EQ(v.get_type(), Variant::STRING) << c.text;
		EXPECT_EQ(S(v.operator String()), c.expected) << c.text;
	}
	const Variant empty = IPAddress();
	EXPECT_EQ(empty.get_type(), Variant::STRING);
	EXPECT_EQ(S(empty.operator String()), "");
}

TEST(IPAddressVariant, FromVariant) {
	struct Case {
		Variant value;
		bool valid;
		const char *expected;
	};
	const Case cases[] = {
		// Numeric packed arrays of exactly four elements are the four octets.
		{ Variant(PackedByteArray{ 10, 0, 0, 1 }), true, "10.0.0.1" },
		{ Variant(PackedInt32Array{ 192, 168, 1, 300 }), true, "192.168.1.44" },
		{ Variant(PackedInt64Array{ 127, 0, 0, 1 }), true, "127.0.0.1" },
		{ Variant(PackedFloat32Array{ 1.9f, 2.0f, 3.0f, 4.0f }), true, "1.2.3.4" },
		{ Variant(PackedFloat64Array{ 8.0, 8.0, 4.0, 4.0 }), true, "8.8.4.4" },
		{ Variant(PackedInt32Array{ -1, 0, 0, 1 }), true, "255.0.0.1" },
		// Everything else goes through its text.
		{ Variant(String("::1")), true, "0:0:0:0:0:0:0:1" },
		{ Variant(StringName("1.2.3.4")), true, "1.2.3.4" },
		{ Variant(String("*")), false, "*" },
		{ Variant(), false, "" },
		{ Variant(5), false, "" },
		{ Variant(PackedByteArray{ 10, 0, 1 }), false, "" },
		{ Variant(PackedByteArray{ 10, 0, 0, 1, 2 }), false, "" },
		{ Variant(PackedStringArray{ "1", "2", "3", "4" }), false, "" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const IPAddress ip = c.value;
		EXPECT_EQ(ip.is_valid(), c.valid) << S(c.value.operator String());
		EXPECT_EQ(S(String(ip)), c.expected) << S(c.value.operator String());
	}

	// An ARRAY is not one of the numeric packed arrays: its text is parsed.
	ErrorCapture capture;
	const Array arr = Variant(PackedInt32Array{ 1, 2, 3, 4 });
	const IPAddress from_array = Variant(arr);
	EXPECT_FALSE(from_array.is_valid());
	EXPECT_EQ(messages(capture), std::vector<std::string>{ "Invalid IP address." });
}

TEST(IPAddressVariant, RoundTrip) {
	const char *texts[] = { "10.1.2.3", "2001:db8:0:0:0:0:0:1", "::ffff:1.2.3.4" };
	for (const char *t : texts) {
		const IPAddress ip{ String(t) };
		const IPAddress back = Variant(ip);
		EXPECT_TRUE(back == ip) << t;
	}
}

} // namespace
