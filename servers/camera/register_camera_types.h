#pragma once

// Registers the camera server and feed classes with the class registry.
void register_camera_types();
// Creates the camera server (the platform's when a platform module set its creation
// function, which modules do at the scene level) and publishes it as the "CameraServer"
// singleton; called once in set-up after the modules.
void setup_camera_server();
// Withdraws and destroys the camera server at shut-down.
void unregister_camera_types();
