#pragma once

// Registers the rendering server's class, with its enumerations and constants,
// with the class registry; called from the server registration at start-up.
void register_rendering_types();
