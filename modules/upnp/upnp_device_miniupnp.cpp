#include "modules/upnp/upnp_device_miniupnp.h"

#include "modules/upnp/upnp.h"

#include "core/object/class_db.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/miniwget.h>
#include <miniupnpc/upnpcommands.h>

#include <cstdlib>
#include <cstring>

UPNPDevice *UPNPDeviceMiniUPNP::_create_func(bool p_notify_postinitialize) {
	return static_cast<UPNPDevice *>(ClassDB::creator<UPNPDeviceMiniUPNP>(p_notify_postinitialize));
}

void UPNPDeviceMiniUPNP::make_default() {
	UPNPDevice::_create = _create_func;
}

int UPNPDeviceMiniUPNP::upnp_result(int p_code) {
	switch (p_code) {
		case UPNPCOMMAND_SUCCESS:
			return UPNP::UPNP_RESULT_SUCCESS;
		case UPNPCOMMAND_UNKNOWN_ERROR:
			return UPNP::UPNP_RESULT_UNKNOWN_ERROR;
		case UPNPCOMMAND_INVALID_ARGS:
			return UPNP::UPNP_RESULT_INVALID_ARGS;
		case UPNPCOMMAND_HTTP_ERROR:
			return UPNP::UPNP_RESULT_HTTP_ERROR;
		case UPNPCOMMAND_INVALID_RESPONSE:
			return UPNP::UPNP_RESULT_INVALID_RESPONSE;
		case UPNPCOMMAND_MEM_ALLOC_ERROR:
			return UPNP::UPNP_RESULT_MEM_ALLOC_ERROR;

		case 402:
			return UPNP::UPNP_RESULT_INVALID_ARGS;
		case 403:
			return UPNP::UPNP_RESULT_NOT_AUTHORIZED;
		case 501:
			return UPNP::UPNP_RESULT_ACTION_FAILED;
		case 606:
			return UPNP::UPNP_RESULT_NOT_AUTHORIZED;
		case 714:
			return UPNP::UPNP_RESULT_NO_SUCH_ENTRY_IN_ARRAY;
		case 715:
			return UPNP::UPNP_RESULT_SRC_IP_WILDCARD_NOT_PERMITTED;
		case 716:
			return UPNP::UPNP_RESULT_EXT_PORT_WILDCARD_NOT_PERMITTED;
		case 718:
			return UPNP::UPNP_RESULT_CONFLICT_WITH_OTHER_MAPPING;
		case 724:
			return UPNP::UPNP_RESULT_SAME_PORT_VALUES_REQUIRED;
		case 725:
			return UPNP::UPNP_RESULT_ONLY_PERMANENT_LEASE_SUPPORTED;
		case 726:
			return UPNP::UPNP_RESULT_REMOTE_HOST_MUST_BE_WILDCARD;
		case 727:
			return UPNP::UPNP_RESULT_EXT_PORT_MUST_BE_WILDCARD;
		case 728:
			return UPNP::UPNP_RESULT_NO_PORT_MAPS_AVAILABLE;
		case 729:
			return UPNP::UPNP_RESULT_CONFLICT_WITH_OTHER_MECHANISM;
		case 732:
			return UPNP::UPNP_RESULT_INT_PORT_WILDCARD_NOT_PERMITTED;
		case 733:
			return UPNP::UPNP_RESULT_INCONSISTENT_PARAMETERS;
	}
	return UPNP::UPNP_RESULT_UNKNOWN_ERROR;
}

void UPNPDeviceMiniUPNP::check_gateway(UPNPDev *p_devlist) {
	int size = 0;
	int status_code = -1;
	char *xml = (char *)miniwget(description_url.utf8().get_data(), &size, 0, &status_code);

	if (status_code != 200) {
		igd_status = IGD_STATUS_HTTP_ERROR;
		free(xml);
		return;
	}
	if (xml == nullptr || size < 1) {
		igd_status = IGD_STATUS_HTTP_EMPTY;
		free(xml);
		return;
	}
	// The library fetches and parses the descriptions itself below.
	free(xml);

	struct UPNPUrls urls;
	memset(&urls, 0, sizeof(urls));
	struct IGDdatas data;
	memset(&data, 0, sizeof(data));
	char addr[16] = {};
	const int result = UPNP_GetValidIGD(p_devlist, &urls, &data, addr, sizeof(addr));

	switch (result) {
		case 1: {
			if (urls.controlURL == nullptr || urls.controlURL[0] == '\0') {
				igd_status = IGD_STATUS_INVALID_CONTROL;
				break;
			}
			igd_control_url = String::utf8(urls.controlURL);
			igd_service_type = String::utf8(data.first.servicetype);
			igd_our_addr = String::utf8(addr);
			igd_status = IGD_STATUS_OK;
		} break;
		case 2:
			igd_status = IGD_STATUS_DISCONNECTED;
			break;
		case 3:
			igd_status = IGD_STATUS_UNKNOWN_DEVICE;
			break;
		case 0:
			igd_status = IGD_STATUS_NO_IGD;
			break;
		default:
			igd_status = IGD_STATUS_UNKNOWN_ERROR;
			break;
	}
	FreeUPNPUrls(&urls);
}

void UPNPDeviceMiniUPNP::set_description_url(const String &p_url) {
	description_url = p_url;
}

String UPNPDeviceMiniUPNP::get_description_url() const {
	return description_url;
}

void UPNPDeviceMiniUPNP::set_service_type(const String &p_type) {
	service_type = p_type;
}

String UPNPDeviceMiniUPNP::get_service_type() const {
	return service_type;
}

void UPNPDeviceMiniUPNP::set_igd_control_url(const String &p_url) {
	igd_control_url = p_url;
}

String UPNPDeviceMiniUPNP::get_igd_control_url() const {
	return igd_control_url;
}

void UPNPDeviceMiniUPNP::set_igd_service_type(const String &p_type) {
	igd_service_type = p_type;
}

String UPNPDeviceMiniUPNP::get_igd_service_type() const {
	return igd_service_type;
}

void UPNPDeviceMiniUPNP::set_igd_our_addr(const String &p_addr) {
	igd_our_addr = p_addr;
}

String UPNPDeviceMiniUPNP::get_igd_our_addr() const {
	return igd_our_addr;
}

void UPNPDeviceMiniUPNP::set_igd_status(IGDStatus p_status) {
	igd_status = p_status;
}

UPNPDevice::IGDStatus UPNPDeviceMiniUPNP::get_igd_status() const {
	return igd_status;
}

bool UPNPDeviceMiniUPNP::is_valid_gateway() const {
	return igd_status == IGD_STATUS_OK;
}

String UPNPDeviceMiniUPNP::query_external_address() const {
	ERR_FAIL_COND_V_MSG(!is_valid_gateway(), "", "The Internet Gateway Device must be valid.");

	char addr[16] = {};
	int i = UPNP_GetExternalIPAddress(igd_control_url.utf8().get_data(), igd_service_type.utf8().get_data(), (char *)&addr);

	ERR_FAIL_COND_V_MSG(i != UPNPCOMMAND_SUCCESS, "", "Couldn't get external IP address.");

	addr[sizeof(addr) - 1] = '\0';
	return String::utf8(addr);
}

int UPNPDeviceMiniUPNP::add_port_mapping(int port, int port_internal, String desc, String proto, int duration) const {
	ERR_FAIL_COND_V_MSG(!is_valid_gateway(), UPNP::UPNP_RESULT_INVALID_GATEWAY, "The Internet Gateway Device must be valid.");
	ERR_FAIL_COND_V_MSG(port < 1 || port > 65535, UPNP::UPNP_RESULT_INVALID_PORT, "The port number must be set between 1 and 65535 (inclusive).");
	// An internal port of 0 maps to the same port as the external one.
	ERR_FAIL_COND_V_MSG(port_internal < 0 || port_internal > 65535, UPNP::UPNP_RESULT_INVALID_PORT, "The port number must be set between 0 and 65535 (inclusive).");
	ERR_FAIL_COND_V_MSG(proto != "UDP" && proto != "TCP", UPNP::UPNP_RESULT_INVALID_PROTOCOL, "The protocol must be either TCP or UDP.");
	ERR_FAIL_COND_V_MSG(duration < 0, UPNP::UPNP_RESULT_INVALID_DURATION, "The port mapping's lease duration can't be negative.");

	const CharString control = igd_control_url.utf8();
	const CharString service = igd_service_type.utf8();
	const CharString ext_port = String::num_int64(port).utf8();
	const CharString int_port = String::num_int64(port_internal == 0 ? port : port_internal).utf8();
	const CharString client = igd_our_addr.utf8();
	const CharString description = desc.utf8();
	const CharString protocol = proto.utf8();
	const CharString lease = String::num_int64(duration).utf8();

	int i = UPNP_AddPortMapping(
			control.get_data(),
			service.get_data(),
			ext_port.get_data(),
			int_port.get_data(),
			client.get_data(),
			desc.is_empty() ? nullptr : description.get_data(),
			protocol.get_data(),
			nullptr, // No remote host: any.
			duration > 0 ? lease.get_data() : nullptr); // No lease: a permanent mapping.

	ERR_FAIL_COND_V_MSG(i != UPNPCOMMAND_SUCCESS, upnp_result(i), "Couldn't add port mapping.");

	return UPNP::UPNP_RESULT_SUCCESS;
}

int UPNPDeviceMiniUPNP::delete_port_mapping(int port, String proto) const {
	ERR_FAIL_COND_V_MSG(port < 1 || port > 65535, UPNP::UPNP_RESULT_INVALID_PORT, "The port number must be set between 1 and 65535 (inclusive).");
	ERR_FAIL_COND_V_MSG(proto != "UDP" && proto != "TCP", UPNP::UPNP_RESULT_INVALID_PROTOCOL, "The protocol must be either TCP or UDP.");

	int i = UPNP_DeletePortMapping(
			igd_control_url.utf8().get_data(),
			igd_service_type.utf8().get_data(),
			String::num_int64(port).utf8().get_data(),
			proto.utf8().get_data(),
			nullptr // No remote host: any.
	);

	ERR_FAIL_COND_V_MSG(i != UPNPCOMMAND_SUCCESS, upnp_result(i), "Couldn't delete port mapping.");

	return UPNP::UPNP_RESULT_SUCCESS;
}
