#include "servers/register_server_types.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "servers/display/display_server.h"
#include "servers/display/display_server_headless.h"
#include "servers/display/native_menu.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/movie_writer/movie_writer_pngwav.h"

static MovieWriterPNGWAV *writer_pngwav = nullptr;

void register_server_types() {
	ClassDB::register_abstract_class<DisplayServer>();
	ClassDB::register_class<NativeMenu>();
	ClassDB::register_class<MovieWriter>(true);

	writer_pngwav = memnew(MovieWriterPNGWAV);
	MovieWriter::add_writer(writer_pngwav);
}

void unregister_server_types() {
	MovieWriter::clear_writers();
	if (writer_pngwav) {
		memdelete(writer_pngwav);
		writer_pngwav = nullptr;
	}
}

void register_server_singletons() {
	Engine *engine = Engine::get_singleton();
	engine->add_singleton(Engine::Singleton("DisplayServer", DisplayServer::get_singleton(), "DisplayServer"));
	engine->add_singleton(Engine::Singleton("NativeMenu", NativeMenu::get_singleton(), "NativeMenu"));
}
