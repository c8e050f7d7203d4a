#pragma once

// A UPnP device over miniupnpc: the gateway check run during discovery and the
// gateway's SOAP actions.

#include "modules/upnp/upnp_device.h"

struct UPNPDev;

class UPNPDeviceMiniUPNP : public UPNPDevice {
	ZVCLASS(UPNPDeviceMiniUPNP, UPNPDevice);

private:
	static UPNPDevice *_create_func(bool p_notify_postinitialize);

	String description_url;
	String service_type;
	String igd_control_url;
	String igd_service_type;
	String igd_our_addr;
	IGDStatus igd_status = IGD_STATUS_UNKNOWN_ERROR;

public:
	static void make_default();
	// The UPNPResult of a library or UPnP error code.
	static int upnp_result(int p_code);

	// Fetches the description and checks the gateway over the whole discovered list.
	void check_gateway(UPNPDev *p_devlist);

	void set_description_url(const String &p_url) override;
	String get_description_url() const override;

	void set_service_type(const String &p_type) override;
	String get_service_type() const override;

	void set_igd_control_url(const String &p_url) override;
	String get_igd_control_url() const override;

	void set_igd_service_type(const String &p_type) override;
	String get_igd_service_type() const override;

	void set_igd_our_addr(const String &p_addr) override;
	String get_igd_our_addr() const override;

	void set_igd_status(IGDStatus p_status) override;
	IGDStatus get_igd_status() const override;

	bool is_valid_gateway() const override;
	String query_external_address() const override;
	int add_port_mapping(int port, int port_internal = 0, String desc = "", String proto = "UDP", int duration = 0) const override;
	int delete_port_mapping(int port, String proto = "UDP") const override;

	UPNPDeviceMiniUPNP() {}
};
