#pragma once

// A named input combination: a list of input events that a control matches incoming events
// against and shows as text. The events array is shared with callers, not copied.

#include "core/input/input_event.h"
#include "core/io/resource.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

class Shortcut : public Resource {
	ZVCLASS(Shortcut, Resource);

	Array events;

protected:
	static void _bind_methods();

public:
	void set_events(const Array &p_events);
	Array get_events() const;

	// Empties the stored array and appends every event of the list, without checks or
	// change notification.
	void set_events_from_list(const List<Ref<InputEvent>> &p_events);

	bool has_valid_event() const;
	bool matches_event(const Ref<InputEvent> &p_event) const;
	String get_as_text() const;

	// Same size, and each element of the first matches the element at the same place in the
	// second exactly.
	static bool event_arrays_match(const Array &p_event_array1, const Array &p_event_array2);
};
