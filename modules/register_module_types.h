#pragma once

// The levels at which start-up calls every module's initialiser and, at shut-down,
// its uninitialiser. Each module acts at the levels it needs and ignores the rest.

enum ModuleInitializationLevel {
	INITIALIZATION_LEVEL_CORE = 0,
	INITIALIZATION_LEVEL_SERVERS = 1,
	INITIALIZATION_LEVEL_SCENE = 2,
	INITIALIZATION_LEVEL_EDITOR = 3,
};

// Every module of the build, in one fixed order (modules unknown to it last, by folder name);
// uninitialisation walks them in the same order.
void initialize_modules(ModuleInitializationLevel p_level);
void uninitialize_modules(ModuleInitializationLevel p_level);
