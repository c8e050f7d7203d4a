#include "core/io/xml_parser.h"
#include "core/io/file_access.h"
#include "core/io/file_access_memory.h"
#include "core/object/class_db.h"
#include "core/variant/variant.h"
#include "test_error_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string to_std(const String &p_s) {
	return std::string(p_s.utf8().get_data());
}

Vector<uint8_t> bytes_of(const std::string &p_s) {
	Vector<uint8_t> v;
	for (char c : p_s) {
		v.push_back((uint8_t)c);
	}
	return v;
}

// One node as a short text: "E:name[k=v,...]" for an element ("E/" when it closed
// itself), "/:name" an element end, "T:" text, "C:" comment, "D:" CDATA, "U:" declaration.
std::string describe(XMLParser &p_parser) {
	std::string out;
	switch (p_parser.get_node_type()) {
		case XMLParser::NODE_NONE:
			return "none";
		case XMLParser::NODE_ELEMENT:
			out = p_parser.is_empty() ? "E/:" : "E:";
			break;
		case XMLParser::NODE_ELEMENT_END:
			out = "/:";
			break;
		case XMLParser::NODE_TEXT:
			return "T:" + to_std(p_parser.get_node_data());
		case XMLParser::NODE_COMMENT:
			out = "C:";
			break;
		case XMLParser::NODE_CDATA:
			out = "D:";
			break;
		case XMLParser::NODE_UNKNOWN:
			out = "U:";
			break;
	}
	out += to_std(p_parser.get_node_name());
	if (p_parser.get_node_type() == XMLParser::NODE_ELEMENT && p_parser.get_attribute_count() > 0) {
		out += "[";
		for (int i = 0; i < p_parser.get_attribute_count(); i++) {
			out += (i ? "," : "") + to_std(p_parser.get_attribute_name(i)) + "=" + to_std(p_parser.get_attribute_value(i));
		}
		out += "]";
	}
	return out;
}

// Every node until the end; the bound catches a parser that stops advancing.
std::vector<std::string> read_all(XMLParser &p_parser, size_t p_bound) {
	std::vector<std::string> nodes;
	while (p_parser.read() == OK) {
		nodes.push_back(describe(p_parser));
		if (nodes.size() > p_bound) {
			ADD_FAILURE() << "read does not reach the end";
			break;
		}
	}
	return nodes;
}

std::vector<std::string> parse_copy(const std::string &p_doc) {
	Ref<XMLParser> parser;
	parser.instantiate();
	EXPECT_EQ(parser->open_buffer(bytes_of(p_doc)), OK);
	return read_all(*parser.ptr(), p_doc.size() + 1);
}

struct SequenceCase {
	const char *what;
	std::string doc;
	std::vector<std::string> nodes;
};

TEST(XMLParserTest, NodeSequences) {
	const SequenceCase cases[] = {
		{ "attributes and text", "<a x='1' y='2'>hi</a>", { "E:a[x=1,y=2]", "T:hi", "/:a" } },
		{ "self-closed after name", "<r><br/></r>", { "E:r", "E/:br", "/:r" } },
		{ "self-closed after space", "<r><br /></r>", { "E:r", "E/:br", "/:r" } },
		{ "slash after name then space", "<r><br/ ></r>", { "E:r", "E/:br", "/:r" } },
		{ "one whitespace byte dropped", "<a> </a>", { "E:a", "/:a" } },
		{ "two whitespace bytes dropped", "<a>\r\n</a>", { "E:a", "/:a" } },
		{ "three whitespace bytes kept", "<a> \t\n</a>", { "E:a", "T: \t\n", "/:a" } },
		{ "two bytes not all whitespace kept", "<a> x</a>", { "E:a", "T: x", "/:a" } },
		{ "entities in text", "<p>a &lt; b &#65; &#x42; &bogus;</p>", { "E:p", "T:a < b A B &bogus;", "/:p" } },
		{ "quoting forms", "<a a='1' b = \"2\" c '3' d=\"&amp;&quot;'\" e='\"'/>", { "E/:a[a=1,b=2,c=3,d=&\"',e=\"]" } },
		{ "repeated attribute kept twice", "<a k='1' k='2'></a>", { "E:a[k=1,k=2]", "/:a" } },
		{ "unquoted value swallows up to the next quote", "<a x=1><b y='2'/></a>", { "E/:a[x=2]", "/:a" } },
		{ "a bracket does not end an attribute name", "<a b>c='1'>t</a>", { "E:a[b>c=1]", "T:t", "/:a" } },
		{ "element end keeps its spaces", "<a></ a >", { "E:a", "/: a " } },
		{ "declaration", "<?xml version=\"1.0\"?><r/>", { "U:?xml version=\"1.0\"?", "E/:r" } },
		{ "comment", "<r><!-- a -- b --></r>", { "E:r", "C: a -- b ", "/:r" } },
		{ "document type keeps nested brackets", "<!DOCTYPE r [<!ENTITY e 'x'>]><r/>", { "C:DOCTYPE r [<!ENTITY e 'x'>]", "E/:r" } },
		{ "cdata is not unescaped", "<r><![CDATA[a<b>&amp;]]></r>", { "E:r", "D:a<b>&amp;", "/:r" } },
		{ "cdata end needs brackets inside the section", "<r><![CDATA]]>x]]></r>", { "E:r", "D:]>x", "/:r" } },
		{ "unterminated cdata runs to the end", "<r><![CDATA[abc", { "E:r", "D:abc" } },
		{ "truncated cdata header", "<r><![CDA", { "E:r", "D:" } },
		{ "unterminated comment runs to the end", "<r><!-- abc", { "E:r", "C: abc" } },
		{ "single trailing byte starts no node", "<a/>x", { "E/:a" } },
		{ "two trailing bytes make a text node", "<a/>xy", { "E/:a", "T:xy" } },
		{ "empty element name", "<></>", { "E:", "/:" } },
		{ "zero byte ends an attribute name", std::string("<a b\0c='1'>t", 12), { "E:a" } },
		{ "zero byte ends the text", std::string("<a>x\0<b/>", 9), { "E:a", "T:x" } },
		{ "utf-8 names and values", "<\xc3\xa9 a='\xc3\xbc'>", { "E:\xc3\xa9[a=\xc3\xbc]" } },
	};
	for (const SequenceCase &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(parse_copy(c.doc), c.nodes);
	}
}

TEST(XMLParserTest, NodeOffsetsAndEndLeaveStateUnchanged) {
	Ref<XMLParser> p;
	p.instantiate();
	EXPECT_EQ(p->get_node_type(), XMLParser::NODE_NONE);
	ASSERT_EQ(p->open_buffer(bytes_of("<a k='v'>hi</a>")), OK);
	const uint64_t offsets[] = { 0, 9, 11 };
	for (uint64_t offset : offsets) {
		ASSERT_EQ(p->read(), OK);
		EXPECT_EQ(p->get_node_offset(), offset);
	}
	EXPECT_EQ(p->read(), ERR_FILE_EOF);
	EXPECT_EQ(p->read(), ERR_FILE_EOF);
	EXPECT_EQ(describe(*p.ptr()), "/:a");
	EXPECT_EQ(p->get_node_offset(), 11u);
}

// Two whitespace bytes after the last node are no node: that read reports the end
// instead of success with the previous node left in place.
TEST(XMLParserTest, TrailingWhitespaceAfterLastNodeReportsEnd) {
	Ref<XMLParser> p;
	p.instantiate();
	ASSERT_EQ(p->open_buffer(bytes_of("<a x='1'/>\r\n")), OK);
	ASSERT_EQ(p->read(), OK);
	EXPECT_EQ(p->read(), ERR_FILE_EOF);
	EXPECT_EQ(describe(*p.ptr()), "E/:a[x=1]");
	EXPECT_EQ(p->get_node_offset(), 0u);
	EXPECT_EQ(p->read(), ERR_FILE_EOF);
}

TEST(XMLParserTest, LineFeedsCountedInTextAndDocumentTypeOnly) {
	Ref<XMLParser> p;
	p.instantiate();
	ASSERT_EQ(p->open_buffer(bytes_of("<a\n>\n<!--\n\n-->\n<!DOCTYPE\n>\n<![CDATA[\n]]>\n<b/>")), OK);
	struct Step {
		std::string node;
		int line;
	};
	const Step steps[] = {
		{ "E:a", 0 }, // Inside a tag: not counted.
		{ "C:\n\n", 1 }, // Inside a dashed comment: not counted.
		{ "C:DOCTYPE\n", 3 },
		{ "D:\n", 4 }, // Inside CDATA: not counted.
		{ "E/:b", 5 },
	};
	for (const Step &s : steps) {
		ASSERT_EQ(p->read(), OK);
		EXPECT_EQ(describe(*p.ptr()), s.node);
		EXPECT_EQ(p->get_current_line(), s.line);
	}
	EXPECT_EQ(p->read(), ERR_FILE_EOF);
}

TEST(XMLParserTest, AccessorMisuseIsReported) {
	Ref<XMLParser> p;
	p.instantiate();
	ASSERT_EQ(p->open_buffer(bytes_of("<a x='1' y='2'>text</a>")), OK);
	ASSERT_EQ(p->read(), OK);

	ErrorCapture capture;
	EXPECT_TRUE(p->has_attribute("y"));
	EXPECT_FALSE(p->has_attribute("Y"));
	EXPECT_EQ(p->get_named_attribute_value("y"), "2");
	EXPECT_EQ(p->get_named_attribute_value_safe("x"), "1");
	EXPECT_EQ(p->get_named_attribute_value_safe("z"), "");
	EXPECT_TRUE(capture.empty());

	EXPECT_EQ(p->get_named_attribute_value("z"), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "get_named_attribute_value");
	EXPECT_EQ(capture.last().error, "Condition \"idx < 0\" is true. Returning: \"\"");
	EXPECT_EQ(capture.last().message, "Attribute not found: 'z'.");

	struct IndexCase {
		int idx;
		const char *error;
	};
	const IndexCase bad[] = {
		{ -1, "Index p_idx = -1 is out of bounds (attributes.size() = 2)." },
		{ 2, "Index p_idx = 2 is out of bounds (attributes.size() = 2)." },
	};
	for (const IndexCase &c : bad) {
		capture.clear();
		EXPECT_EQ(p->get_attribute_name(c.idx), "");
		EXPECT_EQ(p->get_attribute_value(c.idx), "");
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.errors[0].function, "get_attribute_name");
		EXPECT_EQ(capture.errors[1].function, "get_attribute_value");
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[1].error, c.error);
	}

	capture.clear();
	EXPECT_EQ(p->get_node_data(), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "get_node_data");
	EXPECT_EQ(capture.last().error, "Condition \"node_type != NODE_TEXT\" is true. Returning: \"\"");

	ASSERT_EQ(p->read(), OK);
	capture.clear();
	EXPECT_EQ(p->get_node_data(), "text");
	EXPECT_EQ(p->get_node_name(), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "get_node_name");
	EXPECT_EQ(capture.last().error, "Condition \"node_type == NODE_TEXT\" is true. Returning: \"\"");
}

TEST(XMLParserTest, SeekRereadsNodesAndRefusesBadPositions) {
	Ref<XMLParser> p;
	p.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(p->seek(0), ERR_FILE_EOF);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "seek");
	EXPECT_EQ(capture.last().error, "Parameter \"data\" is null.");

	const std::string doc = "<r>\n<a k='v'>one</a>\n<b/></r>";
	ASSERT_EQ(p->open_buffer(bytes_of(doc)), OK);
	std::vector<uint64_t> offsets;
	std::vector<std::string> nodes;
	while (p->read() == OK) {
		offsets.push_back(p->get_node_offset());
		nodes.push_back(describe(*p.ptr()));
	}
	ASSERT_EQ(nodes.size(), 6u);
	const int line_at_end = p->get_current_line();
	for (size_t i = 0; i < offsets.size(); i++) {
		ASSERT_EQ(p->seek(offsets[i]), OK);
		EXPECT_EQ(describe(*p.ptr()), nodes[i]);
		EXPECT_EQ(p->get_node_offset(), offsets[i]);
	}
	// The line counter only moves with what is read, never back.
	EXPECT_GE(p->get_current_line(), line_at_end);

	ASSERT_EQ(p->seek(offsets[1]), OK);
	capture.clear();
	EXPECT_EQ(p->seek(doc.size()), ERR_FILE_EOF);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().error, "Condition \"p_pos >= length\" is true. Returning: ERR_FILE_EOF");
	// A failed seek changes nothing: reading goes on after the node it left.
	EXPECT_EQ(describe(*p.ptr()), "E:a[k=v]");
	ASSERT_EQ(p->read(), OK);
	EXPECT_EQ(describe(*p.ptr()), "T:one");
}

TEST(XMLParserTest, SkipSection) {
	struct SkipCase {
		const char *what;
		std::string doc;
		int reads_before; // Nodes read before skipping.
		std::string current_after; // The node skip_section leaves current.
		std::string next; // What the following read gives ("" for the end).
	};
	const SkipCase cases[] = {
		{ "element start skips to its end", "<r><a><b><c/></b>t<b></b></a><d/></r>", 2, "/:a", "E/:d" },
		{ "empty element returns at once", "<r><a/><d/></r>", 2, "E/:a", "E/:d" },
		{ "text skips to the enclosing end", "<r><a>text<b/>more</a><z/></r>", 3, "/:a", "E/:z" },
		{ "text after an empty element still skips", "<r><br/>text<x></x></r><after/>", 3, "/:r", "E/:after" },
		{ "comment after an empty element still skips", "<r><br/><!--c--><x/></r><after/>", 3, "/:r", "E/:after" },
		{ "unclosed section runs to the end", "<r><a><b></b>", 2, "/:b", "" },
	};
	for (const SkipCase &c : cases) {
		SCOPED_TRACE(c.what);
		Ref<XMLParser> p;
		p.instantiate();
		ASSERT_EQ(p->open_buffer(bytes_of(c.doc)), OK);
		for (int i = 0; i < c.reads_before; i++) {
			ASSERT_EQ(p->read(), OK);
		}
		p->skip_section();
		EXPECT_EQ(describe(*p.ptr()), c.current_after);
		if (c.next.empty()) {
			EXPECT_EQ(p->read(), ERR_FILE_EOF);
		} else {
			ASSERT_EQ(p->read(), OK);
			EXPECT_EQ(describe(*p.ptr()), c.next);
		}
	}
}

TEST(XMLParserTest, DeepNestingIsSkippedWithoutRecursion) {
	std::string doc;
	const int depth = 200000;
	for (int i = 0; i < depth; i++) {
		doc += "<a>";
	}
	doc += "x";
	for (int i = 0; i < depth; i++) {
		doc += "</a>";
	}
	doc += "<end/>";
	Ref<XMLParser> p;
	p.instantiate();
	ASSERT_EQ(p->open_buffer(bytes_of(doc)), OK);
	ASSERT_EQ(p->read(), OK);
	p->skip_section();
	EXPECT_EQ(describe(*p.ptr()), "/:a");
	EXPECT_EQ(p->get_node_offset(), doc.size() - 6 - 4);
	ASSERT_EQ(p->read(), OK);
	EXPECT_EQ(describe(*p.ptr()), "E/:end");
}

TEST(XMLParserTest, OpenBufferFailuresAndStateAcrossDocuments) {
	Ref<XMLParser> p;
	p.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(p->open_buffer(Vector<uint8_t>()), ERR_INVALID_DATA);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "open_buffer");
	EXPECT_EQ(capture.last().error, "Condition \"p_buffer.is_empty()\" is true. Returning: ERR_INVALID_DATA");

	const uint8_t byte = '<';
	struct BorrowCase {
		const uint8_t *ptr;
		size_t size;
		const char *error;
	};
	const BorrowCase borrow[] = {
		{ &byte, 0, "Condition \"p_size == 0\" is true. Returning: ERR_INVALID_DATA" },
		{ nullptr, 0, "Condition \"p_size == 0\" is true. Returning: ERR_INVALID_DATA" },
		{ nullptr, 4, "Parameter \"p_buffer\" is null." },
	};
	for (const BorrowCase &c : borrow) {
		capture.clear();
		EXPECT_EQ(p->_open_buffer(c.ptr, c.size), ERR_INVALID_DATA);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last().function, "_open_buffer");
		EXPECT_EQ(capture.last().error, c.error);
	}

	// A failed open leaves the open document readable.
	ASSERT_EQ(p->open_buffer(bytes_of("<a>\n<b x='1'/>\n<c/>")), OK);
	ASSERT_EQ(p->read(), OK);
	ASSERT_EQ(p->read(), OK);
	EXPECT_EQ(p->open_buffer(Vector<uint8_t>()), ERR_INVALID_DATA);
	EXPECT_EQ(p->_open_buffer(nullptr, 3), ERR_INVALID_DATA);
	ASSERT_EQ(p->read(), OK);
	EXPECT_EQ(describe(*p.ptr()), "E/:c");
	EXPECT_EQ(p->get_current_line(), 2);

	// Opening another document keeps the current node until the next read.
	const std::string other = "<z>zz</z>";
	ASSERT_EQ(p->_open_buffer((const uint8_t *)other.data(), other.size()), OK);
	EXPECT_EQ(describe(*p.ptr()), "E/:c");
	EXPECT_EQ(p->get_current_line(), 0);
	EXPECT_EQ(read_all(*p.ptr(), 10), std::vector<std::string>({ "E:z", "T:zz", "/:z" }));

	// close forgets the data but keeps the name and attributes.
	ASSERT_EQ(p->open_buffer(bytes_of("<q k='v'>")), OK);
	ASSERT_EQ(p->read(), OK);
	p->close();
	EXPECT_EQ(p->get_node_type(), XMLParser::NODE_NONE);
	EXPECT_EQ(p->get_node_name(), "q");
	EXPECT_EQ(p->get_attribute_count(), 1);
	EXPECT_EQ(p->get_node_offset(), 0u);
	EXPECT_EQ(p->read(), ERR_FILE_EOF);
}

// Borrowed bytes sit in an allocation of exactly their size, so any read past the
// end shows up under the address sanitizer; every cut of a busy document must end.
TEST(XMLParserTest, BorrowedBufferCutAnywhereIsNeverOverRead) {
	const std::string doc = "<?xml v='1'?><!DOCTYPE d [<!E x>]><r a='1' b = \"&amp;\" c><![CDATA[x]]y]]>"
							"<!-- c - -- --><br/><e></e >t &#x41;&lt;</r>";
	for (size_t len = 1; len <= doc.size(); len++) {
		SCOPED_TRACE(len);
		std::unique_ptr<uint8_t[]> exact(new uint8_t[len]);
		memcpy(exact.get(), doc.data(), len);
		Ref<XMLParser> p;
		p.instantiate();
		ASSERT_EQ(p->_open_buffer(exact.get(), len), OK);
		read_all(*p.ptr(), len + 1);
		for (uint64_t pos = 0; pos < len; pos++) {
			p->seek(pos);
		}
	}
}

TEST(XMLParserTest, BorrowedBufferEndingInsideATagEndsTheNode) {
	struct CutCase {
		std::string doc;
		std::vector<std::string> nodes;
	};
	const CutCase cases[] = {
		{ "<r><a b='x", { "E:r", "E:a[b=x]" } },
		{ "<r><a b=", { "E:r", "E:a" } },
		{ "<r></r", { "E:r", "/:r" } },
		{ "<r><?pi", { "E:r", "U:?pi" } },
		{ "<r><!DOCTYPE <x>", { "E:r", "C:DOCTYPE <x>" } },
		{ "<r><!--x--", { "E:r", "C:x--" } },
	};
	for (const CutCase &c : cases) {
		SCOPED_TRACE(c.doc);
		std::unique_ptr<uint8_t[]> exact(new uint8_t[c.doc.size()]);
		memcpy(exact.get(), c.doc.data(), c.doc.size());
		Ref<XMLParser> p;
		p.instantiate();
		ASSERT_EQ(p->_open_buffer(exact.get(), c.doc.size()), OK);
		EXPECT_EQ(read_all(*p.ptr(), c.doc.size() + 1), c.nodes);
	}
}

class XMLParserFileTest : public ::testing::Test {
protected:
	FileAccess::CreateFunc saved = nullptr;

	void SetUp() override {
		saved = FileAccess::factory_for(FileAccess::ACCESS_FILESYSTEM);
		FileAccess::set_factory(FileAccess::ACCESS_FILESYSTEM, FileAccessMemory::create);
	}
	void TearDown() override {
		FileAccess::set_factory(FileAccess::ACCESS_FILESYSTEM, saved);
		FileAccessMemory::release_registry();
	}
};

TEST_F(XMLParserFileTest, OpenReadsTheWholeFile) {
	FileAccessMemory::register_memory_file("/xml/doc.xml", bytes_of("<a x='1'>\n<b/>\n</a>"));
	Ref<XMLParser> p;
	p.instantiate();
	ASSERT_EQ(p->open("/xml/doc.xml"), OK);
	EXPECT_EQ(read_all(*p.ptr(), 10), std::vector<std::string>({ "E:a[x=1]", "E/:b", "/:a" }));
	EXPECT_EQ(p->get_current_line(), 2);
}

TEST_F(XMLParserFileTest, OpenFailures) {
	FileAccessMemory::register_memory_file("/xml/empty.xml", Vector<uint8_t>());
	Ref<XMLParser> p;
	p.instantiate();
	ASSERT_EQ(p->open_buffer(bytes_of("<keep/><keep2/>")), OK);
	ASSERT_EQ(p->read(), OK);

	ErrorCapture capture;
	const Error missing = p->open("/xml/missing.xml");
	EXPECT_NE(missing, OK);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "open");
	EXPECT_EQ(capture.last().error, "Condition \"err != OK\" is true. Returning: err");
	EXPECT_EQ(capture.last().message, "Cannot open file '/xml/missing.xml'.");
	// The earlier document is untouched by a file that could not be opened.
	ASSERT_EQ(p->read(), OK);
	EXPECT_EQ(describe(*p.ptr()), "E/:keep2");

	ASSERT_EQ(p->seek(0), OK);
	capture.clear();
	EXPECT_EQ(p->open("/xml/empty.xml"), ERR_FILE_CORRUPT);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last().function, "open");
	EXPECT_EQ(capture.last().error, "Condition \"length < 1\" is true. Returning: ERR_FILE_CORRUPT");
	// The length is now 0: nothing more is read.
	EXPECT_EQ(p->read(), ERR_FILE_EOF);
	EXPECT_EQ(describe(*p.ptr()), "E/:keep");
}

TEST(XMLParserTest, ScriptRegistration) {
	Ref<XMLParser> p;
	p.instantiate(); // Registers the class on first use.
	struct Case {
		const char *name;
		int arguments;
	};
	const Case cases[] = {
		{ "read", 0 }, { "get_node_type", 0 }, { "get_node_name", 0 }, { "get_node_data", 0 },
		{ "get_node_offset", 0 }, { "get_attribute_count", 0 }, { "get_attribute_name", 1 },
		{ "get_attribute_value", 1 }, { "has_attribute", 1 }, { "get_named_attribute_value", 1 },
		{ "get_named_attribute_value_safe", 1 }, { "is_empty", 0 }, { "get_current_line", 0 },
		{ "skip_section", 0 }, { "seek", 1 }, { "open", 1 }, { "open_buffer", 1 },
	};
	for (const Case &c : cases) {
		MethodBind *bind = ClassDB::get_method("XMLParser", c.name);
		ASSERT_NE(bind, nullptr) << c.name;
		EXPECT_EQ(bind->get_argument_count(), c.arguments) << c.name;
		EXPECT_EQ(bind->get_default_argument_count(), 0) << c.name;
	}
	// Engine-internal only.
	EXPECT_EQ(ClassDB::get_method("XMLParser", "_open_buffer"), nullptr);
	EXPECT_EQ(ClassDB::get_method("XMLParser", "close"), nullptr);

	const char *constants[] = { "NODE_NONE", "NODE_ELEMENT", "NODE_ELEMENT_END", "NODE_TEXT", "NODE_COMMENT", "NODE_CDATA", "NODE_UNKNOWN" };
	for (int i = 0; i < 7; i++) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("XMLParser", constants[i], &found), i) << constants[i];
		EXPECT_TRUE(found) << constants[i];
	}

	Callable::CallError ce;
	const Variant doc = bytes_of("<x k='v'/>");
	const Variant *doc_arg[] = { &doc };
	EXPECT_EQ(int(ClassDB::get_method("XMLParser", "open_buffer")->call(p.ptr(), doc_arg, 1, ce)), OK);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int(ClassDB::get_method("XMLParser", "read")->call(p.ptr(), nullptr, 0, ce)), OK);
	const Variant name = "k";
	const Variant *name_arg[] = { &name };
	EXPECT_EQ(String(ClassDB::get_method("XMLParser", "get_named_attribute_value")->call(p.ptr(), name_arg, 1, ce)), "v");
	EXPECT_EQ(int(ClassDB::get_method("XMLParser", "get_node_type")->call(p.ptr(), nullptr, 0, ce)), XMLParser::NODE_ELEMENT);
}

} // namespace
