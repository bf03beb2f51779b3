# One line per fuzz target: quillpane_add_fuzzer(NAME <name> SOURCES <name>.cpp LIBS <library>)
quillpane_add_fuzzer(NAME json_parse SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/json_parse.cpp LIBS quillpane_model)
quillpane_add_fuzzer(NAME menu_parse SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/menu_parse.cpp LIBS quillpane_core)
quillpane_add_fuzzer(NAME jsonpath_parse SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/jsonpath_parse.cpp LIBS quillpane_core)
quillpane_add_fuzzer(NAME http_request SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/http_request.cpp LIBS quillpane_core)
quillpane_add_fuzzer(NAME push_records SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/push_records.cpp LIBS quillpane_model)
quillpane_add_fuzzer(NAME websocket_frames SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/websocket_frames.cpp LIBS quillpane_core)
quillpane_add_fuzzer(NAME realtime_frames SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/realtime_frames.cpp LIBS quillpane_core)
quillpane_add_fuzzer(NAME cloud_records SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/cloud_records.cpp
                     ${PROJECT_SOURCE_DIR}/tests/fakes/FakeSecretStore.cpp ${PROJECT_SOURCE_DIR}/tests/fakes/FakeUserDefaults.cpp
                     LIBS quillpane_core)
target_include_directories(fuzz_cloud_records PRIVATE ${PROJECT_SOURCE_DIR}/tests)
