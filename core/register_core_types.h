#pragma once

// The core's start-up and shut-down steps, called by the engine's start-up at fixed points.
void register_core_types();
void define_core_settings();
void register_base_singletons();
void start_core_extensions();
void register_core_singletons();
void stop_core_extensions();
void unregister_core_types();
