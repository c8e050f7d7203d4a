#pragma once

// Discovery over miniupnpc and the device list; gateway operations go to the
// first valid gateway of the list.

#include "modules/upnp/upnp.h"

class UPNPMiniUPNP : public UPNP {
	ZVCLASS(UPNPMiniUPNP, UPNP);

private:
	static UPNP *_create_func(bool p_notify_postinitialize);

	String discover_multicast_if = "";
	int discover_local_port = 0;
	bool discover_ipv6 = false;

	Vector<Ref<UPNPDevice>> devices;

	static bool is_common_device(const String &dev);

public:
	static void make_default();

	virtual int get_device_count() const override;
	virtual Ref<UPNPDevice> get_device(int index) const override;
	virtual void add_device(Ref<UPNPDevice> device) override;
	virtual void set_device(int index, Ref<UPNPDevice> device) override;
	virtual void remove_device(int index) override;
	virtual void clear_devices() override;

	virtual Ref<UPNPDevice> get_gateway() const override;

	virtual int discover(int timeout = 2000, int ttl = 2, const String &device_filter = "InternetGatewayDevice") override;

	virtual String query_external_address() const override;

	virtual int add_port_mapping(int port, int port_internal = 0, String desc = "", String proto = "UDP", int duration = 0) const override;
	virtual int delete_port_mapping(int port, String proto = "UDP") const override;

	virtual void set_discover_multicast_if(const String &m_if) override;
	virtual String get_discover_multicast_if() const override;

	virtual void set_discover_local_port(int port) override;
	virtual int get_discover_local_port() const override;

	virtual void set_discover_ipv6(bool ipv6) override;
	virtual bool is_discover_ipv6() const override;

	UPNPMiniUPNP() {}
};
