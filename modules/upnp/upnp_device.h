#pragma once

// One UPnP device found on the local network, with its gateway data and the
// port-mapping operations. Abstract: the module installs the implementation.

#include "core/object/ref_counted.h"

class UPNPDevice : public RefCounted {
	ZVCLASS(UPNPDevice, RefCounted);

protected:
	static void _bind_methods();
	static UPNPDevice *(*_create)(bool p_notify_postinitialize);

public:
	enum IGDStatus {
		IGD_STATUS_OK,
		IGD_STATUS_HTTP_ERROR,
		IGD_STATUS_HTTP_EMPTY,
		IGD_STATUS_NO_URLS,
		IGD_STATUS_NO_IGD,
		IGD_STATUS_DISCONNECTED,
		IGD_STATUS_UNKNOWN_DEVICE,
		IGD_STATUS_INVALID_CONTROL,
		IGD_STATUS_MALLOC_ERROR,
		IGD_STATUS_UNKNOWN_ERROR,
	};

	static UPNPDevice *create(bool p_notify_postinitialize = true);
	// Creation function of the class registry: the installed implementation, if any.
	static Object *_create_ptr_func(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }
	static void set_create_func(UPNPDevice *(*p_func)(bool p_notify_postinitialize)) { _create = p_func; }

	virtual void set_description_url(const String &p_url) = 0;
	virtual String get_description_url() const = 0;

	virtual void set_service_type(const String &p_type) = 0;
	virtual String get_service_type() const = 0;

	virtual void set_igd_control_url(const String &p_url) = 0;
	virtual String get_igd_control_url() const = 0;

	virtual void set_igd_service_type(const String &p_type) = 0;
	virtual String get_igd_service_type() const = 0;

	virtual void set_igd_our_addr(const String &p_addr) = 0;
	virtual String get_igd_our_addr() const = 0;

	virtual void set_igd_status(IGDStatus p_status) = 0;
	virtual IGDStatus get_igd_status() const = 0;

	virtual bool is_valid_gateway() const = 0;
	virtual String query_external_address() const = 0;
	virtual int add_port_mapping(int p_port, int p_port_internal = 0, String p_desc = "", String p_proto = "UDP", int p_duration = 0) const = 0;
	virtual int delete_port_mapping(int p_port, String p_proto = "UDP") const = 0;

	UPNPDevice() {}
};
