#pragma once

#include "core/object/class_db.h"
#include "core/templates/rid.h"
#include "core/variant/callable.h"

// Menus of the operating system (global menu bar, native pop-ups), addressed by RID.
// The base is a platform without native menus: each operation warns and answers empty.
class NativeMenu : public Object {
	ZVCLASS(NativeMenu, Object);

	static NativeMenu *singleton;

protected:
	static void _bind_methods();

public:
	enum Feature {
		FEATURE_GLOBAL_MENU,
		FEATURE_POPUP_MENU,
		FEATURE_OPEN_CLOSE_CALLBACK,
		FEATURE_HOVER_CALLBACK,
		FEATURE_KEY_CALLBACK,
	};

	enum SystemMenus {
		INVALID_MENU_ID,
		MAIN_MENU_ID,
		APPLICATION_MENU_ID,
		WINDOW_MENU_ID,
		HELP_MENU_ID,
		DOCK_MENU_ID,
	};

	static NativeMenu *get_singleton() { return singleton; }

	virtual bool has_feature(Feature) const { return false; }
	virtual bool has_system_menu(SystemMenus) const { return false; }
	virtual RID get_system_menu(SystemMenus p_menu_id) const;
	virtual String get_system_menu_name(SystemMenus p_menu_id) const;
	virtual RID create_menu();
	virtual bool has_menu(const RID &p_rid) const;
	virtual void free_menu(const RID &p_rid);
	virtual int add_item(const RID &p_rid, const String &p_label, const Callable &p_callback = Callable(), const Callable &p_key_callback = Callable(), const Variant &p_tag = Variant(), int64_t p_accel = 0, int p_index = -1);
	virtual int add_separator(const RID &p_rid, int p_index = -1);
	virtual int get_item_count(const RID &p_rid) const;
	virtual void clear(const RID &p_rid);

	NativeMenu();
	~NativeMenu();
};

MAKE_ENUM_TYPE_INFO(NativeMenu::Feature)
MAKE_ENUM_TYPE_INFO(NativeMenu::SystemMenus)
