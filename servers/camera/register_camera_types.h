#pragma once

// Registers the camera server and feed classes, creates the camera server (the platform's
// when a platform module set one) and publishes it as the "CameraServer" singleton; the
// unregistration destroys it again.
void register_camera_types();
void unregister_camera_types();
