#pragma once

void register_physics_types();
void unregister_physics_types();
void register_physics_singletons();
