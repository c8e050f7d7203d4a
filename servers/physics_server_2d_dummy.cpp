#include "servers/physics_server_2d_dummy.h"

void PhysicsServer2DDummy::init() {
	space_state = memnew(PhysicsDirectSpaceState2DDummy);
	body_state = memnew(PhysicsDirectBodyState2DDummy);
	body_state->set_space_state(space_state);
}

void PhysicsServer2DDummy::finish() {
	if (body_state) {
		memdelete(body_state);
		body_state = nullptr;
	}
	if (space_state) {
		memdelete(space_state);
		space_state = nullptr;
	}
}
