#include "modules/upnp/upnp_miniupnp.h"

#include "modules/upnp/upnp_device_miniupnp.h"

#include "core/object/class_db.h"

#include <miniupnpc/miniupnpc.h>

UPNP *UPNPMiniUPNP::_create_func(bool p_notify_postinitialize) {
	return static_cast<UPNP *>(ClassDB::creator<UPNPMiniUPNP>(p_notify_postinitialize));
}

void UPNPMiniUPNP::make_default() {
	UPNP::_create = _create_func;
}

// Filters the standard search already asks for.
bool UPNPMiniUPNP::is_common_device(const String &dev) {
	return dev.is_empty() ||
			dev.contains("InternetGatewayDevice") ||
			dev.contains("WANIPConnection") ||
			dev.contains("WANPPPConnection") ||
			dev.contains("rootdevice");
}

int UPNPMiniUPNP::discover(int timeout, int ttl, const String &device_filter) {
	ERR_FAIL_COND_V_MSG(timeout < 0, UPNP_RESULT_INVALID_PARAM, "The response's wait time can't be negative.");
	ERR_FAIL_COND_V_MSG(ttl < 0 || ttl > 255, UPNP_RESULT_INVALID_PARAM, "The time-to-live must be set between 0 and 255 (inclusive).");

	devices.clear();

	int error = 0;
	struct UPNPDev *devlist;

	const CharString cs = discover_multicast_if.utf8();
	const char *m_if = cs.length() ? cs.get_data() : nullptr;
	if (is_common_device(device_filter)) {
		devlist = upnpDiscover(timeout, m_if, nullptr, discover_local_port, discover_ipv6, ttl, &error);
	} else {
		devlist = upnpDiscoverAll(timeout, m_if, nullptr, discover_local_port, discover_ipv6, ttl, &error);
	}

	if (error != 0) {
		if (devlist) {
			freeUPNPDevlist(devlist);
		}
		switch (error) {
			case UPNPDISCOVER_SOCKET_ERROR:
				return UPNP_RESULT_SOCKET_ERROR;
			case UPNPDISCOVER_MEMORY_ERROR:
				return UPNP_RESULT_MEM_ALLOC_ERROR;
			default:
				return UPNP_RESULT_UNKNOWN_ERROR;
		}
	}

	if (!devlist) {
		return UPNP_RESULT_NO_DEVICES;
	}

	const CharString filter = device_filter.utf8();
	for (struct UPNPDev *dev = devlist; dev != nullptr; dev = dev->pNext) {
		if (device_filter.is_empty() || (dev->st != nullptr && strstr(dev->st, filter.get_data()))) {
			// Made directly, not through the creation function: the gateway check is ours.
			Ref<UPNPDeviceMiniUPNP> new_device;
			new_device.instantiate();
			new_device->set_description_url(String::utf8(dev->descURL ? dev->descURL : ""));
			new_device->set_service_type(String::utf8(dev->st ? dev->st : ""));
			new_device->check_gateway(devlist);
			devices.push_back(new_device);
		}
	}

	freeUPNPDevlist(devlist);

	return UPNP_RESULT_SUCCESS;
}

int UPNPMiniUPNP::get_device_count() const {
	return devices.size();
}

Ref<UPNPDevice> UPNPMiniUPNP::get_device(int index) const {
	ERR_FAIL_INDEX_V(index, devices.size(), nullptr);
	return devices.get(index);
}

void UPNPMiniUPNP::add_device(Ref<UPNPDevice> device) {
	ERR_FAIL_COND(device.is_null());
	devices.push_back(device);
}

void UPNPMiniUPNP::set_device(int index, Ref<UPNPDevice> device) {
	ERR_FAIL_INDEX(index, devices.size());
	ERR_FAIL_COND(device.is_null());
	devices.set(index, device);
}

void UPNPMiniUPNP::remove_device(int index) {
	ERR_FAIL_INDEX(index, devices.size());
	devices.remove_at(index);
}

void UPNPMiniUPNP::clear_devices() {
	devices.clear();
}

Ref<UPNPDevice> UPNPMiniUPNP::get_gateway() const {
	ERR_FAIL_COND_V_MSG(devices.is_empty(), nullptr, "Couldn't find any UPNPDevices.");

	for (int i = 0; i < devices.size(); i++) {
		Ref<UPNPDevice> dev = devices.get(i);
		if (dev.is_valid() && dev->is_valid_gateway()) {
			return dev;
		}
	}

	return nullptr;
}

void UPNPMiniUPNP::set_discover_multicast_if(const String &m_if) {
	discover_multicast_if = m_if;
}

String UPNPMiniUPNP::get_discover_multicast_if() const {
	return discover_multicast_if;
}

void UPNPMiniUPNP::set_discover_local_port(int port) {
	discover_local_port = port;
}

int UPNPMiniUPNP::get_discover_local_port() const {
	return discover_local_port;
}

void UPNPMiniUPNP::set_discover_ipv6(bool ipv6) {
	discover_ipv6 = ipv6;
}

bool UPNPMiniUPNP::is_discover_ipv6() const {
	return discover_ipv6;
}

String UPNPMiniUPNP::query_external_address() const {
	Ref<UPNPDevice> dev = get_gateway();
	if (dev.is_null()) {
		return "";
	}
	return dev->query_external_address();
}

int UPNPMiniUPNP::add_port_mapping(int port, int port_internal, String desc, String proto, int duration) const {
	Ref<UPNPDevice> dev = get_gateway();
	if (dev.is_null()) {
		return UPNP_RESULT_NO_GATEWAY;
	}
	return dev->add_port_mapping(port, port_internal, desc, proto, duration);
}

int UPNPMiniUPNP::delete_port_mapping(int port, String proto) const {
	Ref<UPNPDevice> dev = get_gateway();
	if (dev.is_null()) {
		return UPNP_RESULT_NO_GATEWAY;
	}
	return dev->delete_port_mapping(port, proto);
}
