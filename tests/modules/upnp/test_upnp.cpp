#include "modules/upnp/register_types.h"
#include "modules/upnp/upnp_device_miniupnp.h"
#include "modules/upnp/upnp_miniupnp.h"

#include "core/object/class_db.h"

#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// A gateway's control endpoint on the loopback: answers each SOAP request with the
// next canned response, records the requests, and stops by itself after a time-out.
class FakeGateway {
	int listener = -1;
	std::thread worker;
	std::vector<std::string> responses;

	static std::string read_request(int p_fd) {
		std::string req;
		char buf[2048];
		for (int i = 0; i < 200; i++) {
			pollfd pfd = { p_fd, POLLIN, 0 };
			if (::poll(&pfd, 1, 50) <= 0) {
				continue;
			}
			const ssize_t n = recv(p_fd, buf, sizeof(buf), 0);
			if (n <= 0) {
				break;
			}
			req.append(buf, n);
			if (req.find("</s:Envelope>") != std::string::npos || req.find("</SOAP-ENV:Envelope>") != std::string::npos) {
				break;
			}
		}
		return req;
	}

public:
	int port = 0;
	std::vector<std::string> requests;

	explicit FakeGateway(std::vector<std::string> p_responses) :
			responses(std::move(p_responses)) {
		listener = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bind(listener, (sockaddr *)&addr, sizeof(addr));
		socklen_t len = sizeof(addr);
		getsockname(listener, (sockaddr *)&addr, &len);
		port = ntohs(addr.sin_port);
		listen(listener, 4);
		worker = std::thread([this]() {
			for (const std::string &response : responses) {
				pollfd pfd = { listener, POLLIN, 0 };
				if (::poll(&pfd, 1, 5000) <= 0) {
					return;
				}
				const int fd = accept(listener, nullptr, nullptr);
				if (fd < 0) {
					return;
				}
				requests.push_back(read_request(fd));
				send(fd, response.data(), response.size(), MSG_NOSIGNAL);
				close(fd);
			}
		});
	}
	~FakeGateway() {
		worker.join();
		close(listener);
	}
	String control_url() const { return String::utf8(("http://127.0.0.1:" + std::to_string(port) + "/ctl").c_str()); }
};

std::string soap_reply(int p_code, const std::string &p_body) {
	const std::string envelope = "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>" + p_body + "</s:Body></s:Envelope>\r\n";
	return "HTTP/1.1 " + std::to_string(p_code) + (p_code == 200 ? " OK" : " Internal Server Error") + "\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " + std::to_string(envelope.size()) + "\r\n\r\n" + envelope;
}

std::string soap_fault(int p_error) {
	return soap_reply(500, "<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" + std::to_string(p_error) + "</errorCode><errorDescription>x</errorDescription></UPnPError></detail></s:Fault>");
}

const char *SERVICE = "urn:schemas-upnp-org:service:WANIPConnection:1";

Ref<UPNPDeviceMiniUPNP> gateway(const String &p_control_url) {
	Ref<UPNPDeviceMiniUPNP> dev;
	dev.instantiate();
	dev->set_igd_control_url(p_control_url);
	dev->set_igd_service_type(SERVICE);
	dev->set_igd_our_addr("192.168.1.20");
	dev->set_igd_status(UPNPDevice::IGD_STATUS_OK);
	return dev;
}

} // namespace

TEST(UPNPTest, ModuleRegistersAtTheSceneLevelOnly) {
	initialize_upnp_module(INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(UPNP::create(), nullptr);
	EXPECT_EQ(UPNPDevice::create(), nullptr);
	initialize_upnp_module(INITIALIZATION_LEVEL_SCENE);
	Ref<UPNP> upnp = Ref<UPNP>(UPNP::create());
	Ref<UPNPDevice> dev = Ref<UPNPDevice>(UPNPDevice::create());
	EXPECT_NE(Object::cast_to<UPNPMiniUPNP>(upnp.ptr()), nullptr);
	EXPECT_NE(Object::cast_to<UPNPDeviceMiniUPNP>(dev.ptr()), nullptr);
	Object *made = ClassDB::instantiate("UPNP");
	ASSERT_NE(made, nullptr);
	memdelete(made);
	bool ok = false;
	EXPECT_EQ(ClassDB::get_integer_constant("UPNP", "UPNP_RESULT_UNKNOWN_ERROR", &ok), 28);
	EXPECT_TRUE(ok);
	EXPECT_EQ(ClassDB::get_integer_constant("UPNPDevice", "IGD_STATUS_UNKNOWN_ERROR", &ok), 9);
	EXPECT_TRUE(ok);
}

TEST(UPNPTest, NewDeviceIsNoGateway) {
	Ref<UPNPDeviceMiniUPNP> dev;
	dev.instantiate();
	EXPECT_EQ(dev->get_igd_status(), UPNPDevice::IGD_STATUS_UNKNOWN_ERROR);
	EXPECT_FALSE(dev->is_valid_gateway());
	ErrorCapture capture;
	EXPECT_EQ(dev->query_external_address(), String());
	EXPECT_EQ(capture.last().message, "The Internet Gateway Device must be valid.");
}

TEST(UPNPTest, DiscoverArgumentChecksKeepTheList) {
	Ref<UPNPMiniUPNP> upnp;
	upnp.instantiate();
	upnp->add_device(gateway("http://127.0.0.1:1/ctl"));
	struct Case {
		int timeout;
		int ttl;
		const char *message;
	};
	const Case cases[] = {
		{ -1, 2, "The response's wait time can't be negative." },
		{ 10, 256, "The time-to-live must be set between 0 and 255 (inclusive)." },
		{ 10, -1, "The time-to-live must be set between 0 and 255 (inclusive)." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(upnp->discover(c.timeout, c.ttl), UPNP::UPNP_RESULT_INVALID_PARAM);
		EXPECT_EQ(capture.last().message, c.message);
		EXPECT_EQ(upnp->get_device_count(), 1);
	}
}

TEST(UPNPTest, DeviceList) {
	Ref<UPNPMiniUPNP> upnp;
	upnp.instantiate();
	Ref<UPNPDeviceMiniUPNP> a, b;
	a.instantiate();
	b.instantiate();
	a->set_igd_status(UPNPDevice::IGD_STATUS_NO_IGD);
	b->set_igd_status(UPNPDevice::IGD_STATUS_OK);

	ErrorCapture capture;
	EXPECT_TRUE(upnp->get_gateway().is_null());
	EXPECT_EQ(capture.last().message, "Couldn't find any UPNPDevices.");
	EXPECT_EQ(upnp->add_port_mapping(1234), UPNP::UPNP_RESULT_NO_GATEWAY);
	EXPECT_EQ(upnp->delete_port_mapping(1234), UPNP::UPNP_RESULT_NO_GATEWAY);
	EXPECT_EQ(upnp->query_external_address(), String());

	upnp->add_device(a);
	capture.clear();
	// Devices but none valid: null without a report.
	EXPECT_TRUE(upnp->get_gateway().is_null());
	EXPECT_EQ(capture.count(), 0u);
	upnp->add_device(b);
	upnp->add_device(Ref<UPNPDevice>());
	EXPECT_EQ(capture.last().error, "Condition \"device.is_null()\" is true.");
	EXPECT_EQ(upnp->get_device_count(), 2);
	EXPECT_EQ(upnp->get_gateway(), Ref<UPNPDevice>(b));

	EXPECT_TRUE(upnp->get_device(2).is_null());
	EXPECT_EQ(capture.last().error, "Index index = 2 is out of bounds (devices.size() = 2).");
	upnp->set_device(5, a);
	upnp->remove_device(-1);
	EXPECT_EQ(upnp->get_device_count(), 2);
	upnp->set_device(1, a);
	EXPECT_TRUE(upnp->get_gateway().is_null());
	upnp->remove_device(0);
	EXPECT_EQ(upnp->get_device_count(), 1);
	upnp->clear_devices();
	EXPECT_EQ(upnp->get_device_count(), 0);

	upnp->set_discover_multicast_if("lo");
	upnp->set_discover_local_port(70000);
	upnp->set_discover_ipv6(true);
	EXPECT_EQ(upnp->get_discover_multicast_if(), "lo");
	EXPECT_EQ(upnp->get_discover_local_port(), 70000);
	EXPECT_TRUE(upnp->is_discover_ipv6());
}

TEST(UPNPTest, PortMappingChecksInOrder) {
	Ref<UPNPDeviceMiniUPNP> good = gateway("http://127.0.0.1:1/ctl");
	Ref<UPNPDeviceMiniUPNP> invalid;
	invalid.instantiate();
	struct Case {
		Ref<UPNPDeviceMiniUPNP> dev;
		int port;
		int port_internal;
		const char *proto;
		int duration;
		int result;
		const char *message;
	};
	const Case cases[] = {
		{ invalid, 0, 0, "UDP", 0, UPNP::UPNP_RESULT_INVALID_GATEWAY, "The Internet Gateway Device must be valid." },
		{ good, 0, 0, "UDP", 0, UPNP::UPNP_RESULT_INVALID_PORT, "The port number must be set between 1 and 65535 (inclusive)." },
		{ good, 65536, 0, "UDP", 0, UPNP::UPNP_RESULT_INVALID_PORT, "The port number must be set between 1 and 65535 (inclusive)." },
		{ good, 80, -1, "udp", 0, UPNP::UPNP_RESULT_INVALID_PORT, "The port number must be set between 0 and 65535 (inclusive)." },
		{ good, 80, 65536, "TCP", 0, UPNP::UPNP_RESULT_INVALID_PORT, "The port number must be set between 0 and 65535 (inclusive)." },
		{ good, 80, 0, "udp", -1, UPNP::UPNP_RESULT_INVALID_PROTOCOL, "The protocol must be either TCP or UDP." },
		{ good, 80, 0, "TCP", -1, UPNP::UPNP_RESULT_INVALID_DURATION, "The port mapping's lease duration can't be negative." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		ErrorCapture capture;
		EXPECT_EQ(c.dev->add_port_mapping(c.port, c.port_internal, "", c.proto, c.duration), c.result);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().message, c.message);
	}
	ErrorCapture capture;
	EXPECT_EQ(good->delete_port_mapping(0, "UDP"), UPNP::UPNP_RESULT_INVALID_PORT);
	EXPECT_EQ(good->delete_port_mapping(80, "Udp"), UPNP::UPNP_RESULT_INVALID_PROTOCOL);
	EXPECT_EQ(capture.last().message, "The protocol must be either TCP or UDP.");
}

TEST(UPNPTest, ErrorCodeMapping) {
	struct Case {
		int code;
		int result;
	};
	const Case cases[] = {
		{ 0, UPNP::UPNP_RESULT_SUCCESS },
		{ -1, UPNP::UPNP_RESULT_UNKNOWN_ERROR },
		{ -2, UPNP::UPNP_RESULT_INVALID_ARGS },
		{ 402, UPNP::UPNP_RESULT_INVALID_ARGS },
		{ -3, UPNP::UPNP_RESULT_HTTP_ERROR },
		{ -4, UPNP::UPNP_RESULT_INVALID_RESPONSE },
		{ -5, UPNP::UPNP_RESULT_MEM_ALLOC_ERROR },
		{ 403, UPNP::UPNP_RESULT_NOT_AUTHORIZED },
		{ 606, UPNP::UPNP_RESULT_NOT_AUTHORIZED },
		{ 501, UPNP::UPNP_RESULT_ACTION_FAILED },
		{ 714, UPNP::UPNP_RESULT_NO_SUCH_ENTRY_IN_ARRAY },
		{ 715, UPNP::UPNP_RESULT_SRC_IP_WILDCARD_NOT_PERMITTED },
		{ 716, UPNP::UPNP_RESULT_EXT_PORT_WILDCARD_NOT_PERMITTED },
		{ 717, UPNP::UPNP_RESULT_UNKNOWN_ERROR },
		{ 718, UPNP::UPNP_RESULT_CONFLICT_WITH_OTHER_MAPPING },
		{ 724, UPNP::UPNP_RESULT_SAME_PORT_VALUES_REQUIRED },
		{ 725, UPNP::UPNP_RESULT_ONLY_PERMANENT_LEASE_SUPPORTED },
		{ 726, UPNP::UPNP_RESULT_REMOTE_HOST_MUST_BE_WILDCARD },
		{ 727, UPNP::UPNP_RESULT_EXT_PORT_MUST_BE_WILDCARD },
		{ 728, UPNP::UPNP_RESULT_NO_PORT_MAPS_AVAILABLE },
		{ 729, UPNP::UPNP_RESULT_CONFLICT_WITH_OTHER_MECHANISM },
		{ 732, UPNP::UPNP_RESULT_INT_PORT_WILDCARD_NOT_PERMITTED },
		{ 733, UPNP::UPNP_RESULT_INCONSISTENT_PARAMETERS },
		{ 999, UPNP::UPNP_RESULT_UNKNOWN_ERROR },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(UPNPDeviceMiniUPNP::upnp_result(c.code), c.result) << c.code;
	}
}

TEST(UPNPTest, GatewayActionsOverLoopback) {
	FakeGateway gw({
			soap_fault(718),
			soap_reply(200, "<u:AddPortMappingResponse xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\"></u:AddPortMappingResponse>"),
			soap_reply(200, "<u:GetExternalIPAddressResponse xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\"><NewExternalIPAddress>203.0.113.7</NewExternalIPAddress></u:GetExternalIPAddressResponse>"),
			soap_fault(714),
	});
	Ref<UPNPMiniUPNP> upnp;
	upnp.instantiate();
	upnp->add_device(gateway(gw.control_url()));

	{
		ErrorCapture capture;
		EXPECT_EQ(upnp->add_port_mapping(7000, 0, "game", "UDP", 0), UPNP::UPNP_RESULT_CONFLICT_WITH_OTHER_MAPPING);
		EXPECT_EQ(capture.last().message, "Couldn't add port mapping.");
	}
	EXPECT_EQ(upnp->add_port_mapping(7000, 7100, "", "TCP", 3600), UPNP::UPNP_RESULT_SUCCESS);
	EXPECT_EQ(upnp->query_external_address(), "203.0.113.7");
	{
		ErrorCapture capture;
		EXPECT_EQ(upnp->delete_port_mapping(7000, "TCP"), UPNP::UPNP_RESULT_NO_SUCH_ENTRY_IN_ARRAY);
		EXPECT_EQ(capture.last().message, "Couldn't delete port mapping.");
	}
	upnp.unref();
	ASSERT_EQ(gw.requests.size(), 4u);
	// Internal port 0 maps to the external port; a lease of 0 asks for a permanent mapping.
	const std::string &first = gw.requests[0];
	EXPECT_NE(first.find("<NewExternalPort>7000</NewExternalPort>"), std::string::npos) << first;
	EXPECT_NE(first.find("<NewInternalPort>7000</NewInternalPort>"), std::string::npos);
	EXPECT_NE(first.find("<NewInternalClient>192.168.1.20</NewInternalClient>"), std::string::npos);
	EXPECT_NE(first.find("<NewProtocol>UDP</NewProtocol>"), std::string::npos);
	EXPECT_NE(first.find("<NewPortMappingDescription>game</NewPortMappingDescription>"), std::string::npos);
	EXPECT_NE(first.find("<NewLeaseDuration>0</NewLeaseDuration>"), std::string::npos);
	const std::string &second = gw.requests[1];
	EXPECT_NE(second.find("<NewInternalPort>7100</NewInternalPort>"), std::string::npos) << second;
	EXPECT_NE(second.find("<NewLeaseDuration>3600</NewLeaseDuration>"), std::string::npos);
	EXPECT_NE(gw.requests[2].find("GetExternalIPAddress"), std::string::npos);
	EXPECT_NE(gw.requests[3].find("DeletePortMapping"), std::string::npos);
}

TEST(UPNPTest, UnreachableGateway) {
	// Delete skips the validity check and still calls the library with whatever it has.
	Ref<UPNPDeviceMiniUPNP> dev;
	dev.instantiate();
	dev->set_igd_control_url("http://127.0.0.1:1/ctl");
	ErrorCapture capture;
	const int result = dev->delete_port_mapping(80, "TCP");
	EXPECT_NE(result, UPNP::UPNP_RESULT_SUCCESS);
	EXPECT_EQ(capture.last().message, "Couldn't delete port mapping.");
	dev->set_igd_status(UPNPDevice::IGD_STATUS_OK);
	EXPECT_EQ(dev->query_external_address(), String());
	EXPECT_EQ(capture.last().message, "Couldn't get external IP address.");
}
