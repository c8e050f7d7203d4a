#pragma once

// Registers the scene classes (nodes, scene tree, scene resources) with the class registry
// at start-up, and undoes it at shut-down.
void register_scene_types();
void unregister_scene_types();
