#include "modules/zvscript/register_types.h"

#include "modules/zvscript/zvscript.h"
#include "modules/zvscript/zvscript_utility_functions.h"

static ZVScriptLanguage *script_language_zv = nullptr;

void initialize_zvscript_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	ClassDB::register_class<ZVScript>();
	ClassDB::register_class<ZVScriptNativeClass>();
	ClassDB::register_class<ZVScriptFunctionState>();

	script_language_zv = memnew(ZVScriptLanguage);
	script_language_zv->notification(Object::NOTIFICATION_POSTINITIALIZE);
	ScriptLanguageRegistry::register_language(script_language_zv);

	// The file loader, saver and script cache join here once the parser exists.
	ZVScriptUtilityFunctions::register_functions();
}

void uninitialize_zvscript_module(ModuleInitializationLevel p_level) {
	if (p_level != INITIALIZATION_LEVEL_SERVERS) {
		return;
	}
	ScriptLanguageRegistry::unregister_language(script_language_zv);
	if (script_language_zv) {
		memdelete(script_language_zv);
		script_language_zv = nullptr;
	}
	ZVScriptUtilityFunctions::unregister_functions();
}
