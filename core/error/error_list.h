#pragma once

// The engine-wide result code. Values are stable: they are registered as global
// constants and stored by callers, so never reorder them.
enum Error {
	OK, // 0
	FAILED, // Generic fail error.
	ERR_UNAVAILABLE, // What is requested is unsupported/unavailable.
	ERR_UNCONFIGURED, // The object being used hasn't been properly set up yet.
	ERR_UNAUTHORIZED, // Missing credentials for requested resource.
	ERR_PARAMETER_RANGE_ERROR, // Parameter given out of range (5).
	ERR_OUT_OF_MEMORY, // Out of memory.
	ERR_FILE_NOT_FOUND,
	ERR_FILE_BAD_DRIVE,
	ERR_FILE_BAD_PATH,
	ERR_FILE_NO_PERMISSION, // (10)
	ERR_FILE_ALREADY_IN_USE,
	ERR_FILE_CANT_OPEN,
	ERR_FILE_CANT_WRITE,
	ERR_FILE_CANT_READ,
	ERR_FILE_UNRECOGNIZED, // (15)
	ERR_FILE_CORRUPT,
	ERR_FILE_MISSING_DEPENDENCIES,
	ERR_FILE_EOF,
	ERR_CANT_OPEN, // Can't open a resource/socket/file.
	ERR_CANT_CREATE, // (20)
	ERR_QUERY_FAILED,
	ERR_ALREADY_IN_USE,
	ERR_LOCKED, // Resource is locked.
	ERR_TIMEOUT,
	ERR_CANT_CONNECT, // (25)
	ERR_CANT_RESOLVE,
	ERR_CONNECTION_ERROR,
	ERR_CANT_ACQUIRE_RESOURCE,
	ERR_CANT_FORK,
	ERR_INVALID_DATA, // Data passed is invalid (30).
	ERR_INVALID_PARAMETER, // Parameter passed is invalid.
	ERR_ALREADY_EXISTS, // When adding, item already exists.
	ERR_DOES_NOT_EXIST, // When retrieving/erasing, if item does not exist.
	ERR_DATABASE_CANT_READ, // Database is full.
	ERR_DATABASE_CANT_WRITE, // Database is full (35).
	ERR_COMPILATION_FAILED,
	ERR_METHOD_NOT_FOUND,
	ERR_LINK_FAILED,
	ERR_SCRIPT_FAILED,
	ERR_CYCLIC_LINK, // (40)
	ERR_INVALID_DECLARATION,
	ERR_DUPLICATE_SYMBOL,
	ERR_PARSE_ERROR,
	ERR_BUSY,
	ERR_SKIP, // (45)
	ERR_HELP, // User requested help!!
	ERR_BUG, // A bug in the software certainly happened, due to a double check failing or unexpected behavior.
	ERR_PRINTER_ON_FIRE, // The parallel port printer is engulfed in flames.
	ERR_MAX, // Not a result, only the size of the message table.
};

// Message texts indexed by the code; check the code against 0..ERR_MAX-1 before reading.
extern const char *error_names[];
