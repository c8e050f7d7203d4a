#pragma once

#include "modules/register_module_types.h"

void initialize_zvscript_module(ModuleInitializationLevel p_level);
void uninitialize_zvscript_module(ModuleInitializationLevel p_level);
