#pragma once

// The object the engine's frame loop drives: initialised once, stepped per
// physics tick and per frame, finalised at shut-down. Each step defaults to the
// overridable method of an attached script or of an extension class.

#include "core/extension/script_extension_virtual.h"
#include "core/object/object.h"

class MainLoop : public Object {
	ZVCLASS(MainLoop, Object);

protected:
	static void _bind_methods();

	// The overridable methods: a script or extension implementation when one
	// answers, else the native default (nothing, or false for the two process steps).
	void _call_initialize();
	bool _call_physics_process(double p_time);
	bool _call_process(double p_time);
	void _call_finalize();

	ZVVIRTUAL(_initialize, ZVVIRTUAL_OPTIONAL, void())
	ZVVIRTUAL(_physics_process, ZVVIRTUAL_OPTIONAL, bool(double))
	ZVVIRTUAL(_process, ZVVIRTUAL_OPTIONAL, bool(double))
	ZVVIRTUAL(_finalize, ZVVIRTUAL_OPTIONAL, void())

public:
	enum {
		// Application-level notifications sent by the OS and display layers.
		NOTIFICATION_OS_MEMORY_WARNING = 2009,
		NOTIFICATION_TRANSLATION_CHANGED = 2010,
		NOTIFICATION_WM_ABOUT = 2011,
		NOTIFICATION_CRASH = 2012,
		NOTIFICATION_OS_IME_UPDATE = 2013,
		NOTIFICATION_APPLICATION_RESUMED = 2014,
		NOTIFICATION_APPLICATION_PAUSED = 2015,
		NOTIFICATION_APPLICATION_FOCUS_IN = 2016,
		NOTIFICATION_APPLICATION_FOCUS_OUT = 2017,
		NOTIFICATION_TEXT_SERVER_CHANGED = 2018,
	};

	virtual void initialize();
	virtual void before_physics_step() {}
	virtual bool physics_process(double p_time);
	virtual void after_physics_step() {}
	virtual bool process(double p_time);
	virtual void finalize();

	MainLoop() {}
	virtual ~MainLoop() {}
};
