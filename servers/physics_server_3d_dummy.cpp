#include "servers/physics_server_3d_dummy.h"

void PhysicsServer3DDummy::init() {
	space_state = memnew(PhysicsDirectSpaceState3DDummy);
	body_state = memnew(PhysicsDirectBodyState3DDummy);
	body_state->set_space_state(space_state);
}

void PhysicsServer3DDummy::finish() {
	if (body_state) {
		memdelete(body_state);
		body_state = nullptr;
	}
	if (space_state) {
		memdelete(space_state);
		space_state = nullptr;
	}
}
