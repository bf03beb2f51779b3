# One line per fuzz target: quillpane_add_fuzzer(NAME <name> SOURCES <name>.cpp LIBS <library>)
quillpane_add_fuzzer(NAME json_parse SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/json_parse.cpp LIBS quillpane_model)
quillpane_add_fuzzer(NAME menu_parse SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/menu_parse.cpp LIBS quillpane_core)
quillpane_add_fuzzer(NAME jsonpath_parse SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/jsonpath_parse.cpp LIBS quillpane_core)
